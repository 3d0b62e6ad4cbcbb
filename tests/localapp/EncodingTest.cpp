/*
 * Holds the HTML and JSON escaping functions to tables of inputs and their exact outputs, so that
 * one character escaped too much or too little fails.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "Html.h"
#include "Json.h"

namespace ostrel::localapp {
namespace {

struct EncodingCase {
  std::string_view input;
  std::string_view expected;
};

TEST(EncodingTest, HtmlEscapingNeutralisesMarkupAndAttributeQuotes) {
  const EncodingCase cases[] = {
      {"plain ä", "plain ä"},
      {"<img src=x onerror=alert(1)>.txt", "&lt;img src=x onerror=alert(1)&gt;.txt"},
      {R"(a"b'c&d)", "a&quot;b&#39;c&amp;d"},
  };
  for (const EncodingCase& each : cases) {
    EXPECT_EQ(EscapeHtml(each.input), each.expected) << each.input;
  }
}

// EF BF BD is U+FFFD, the replacement character. The stray 80 and the cut-off C3 become one each,
// while C0 AF becomes two, because neither byte can begin a valid sequence.
TEST(EncodingTest, JsonStringsAreEscapedAndValidUtf8) {
  const EncodingCase cases[] = {
      {"", R"("")"},
      {R"(say "hi" \o/)", R"("say \"hi\" \\o/")"},
      {"a\r\nb\tc\x01", R"("a\r\nb\tc\u0001")"},
      {"\xC3\xA4 \xE2\x82\xAC", "\"\xC3\xA4 \xE2\x82\xAC\""},
      // A stray continuation byte, a truncated sequence and an overlong '/'.
      {"\x80|\xC3|\xC0\xAF", "\"\xEF\xBF\xBD|\xEF\xBF\xBD|\xEF\xBF\xBD\xEF\xBF\xBD\""},
  };
  for (const EncodingCase& each : cases) {
    EXPECT_EQ(JsonString(each.input), each.expected) << each.input;
  }
}

}  // namespace
}  // namespace ostrel::localapp
