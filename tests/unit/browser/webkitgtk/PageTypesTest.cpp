#include "browser/webkitgtk/PageTypes.h"

#include <gtest/gtest.h>

namespace browser::webkitgtk {
namespace {

TEST(PageTypesTest, OnlyHtmlAndXhtmlAreMarkupPages) {
  struct Case {
    const char* type;
    bool markup;
  };
  const Case cases[] = {
      {"text/html", true},
      {"TEXT/HTML", true},
      {"application/xhtml+xml", true},
      {"Application/XHTML+XML", true},
      {"text/plain", false},
      {"image/svg+xml", false},
      {"image/png", false},
      {"application/xml", false},
      {"text/html5", false},
      {"text/htm", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsMarkupPageType(c.type), c.markup) << c.type;
}

TEST(PageTypesTest, AnAttachmentIsKnownByTheDispositionsFirstPart) {
  struct Case {
    const char* disposition;
    bool attachment;
  };
  const Case cases[] = {
      {"attachment", true},
      {"Attachment", true},
      {"attachment; filename=\"report.csv\"", true},
      {"  ATTACHMENT ;filename=a.txt", true},
      {"\tattachment\t", true},
      {"inline", false},
      {"inline; filename=attachment", false},
      {"attachments", false},
      {"attach ment", false},
      {"", false},
      {";attachment", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsAttachmentDisposition(c.disposition), c.attachment) << c.disposition;
}

}  // namespace
}  // namespace browser::webkitgtk
