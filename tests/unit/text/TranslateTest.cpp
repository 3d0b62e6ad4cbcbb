// The texts' look-up through the catalog in use, and the placeholders.
#include "text/Translate.h"

#include <gtest/gtest.h>

#include "MoBytes.h"
#include "text/mo/MoCatalog.h"

namespace text {
namespace {

class TranslateTest : public ::testing::Test {
 protected:
  void TearDown() override { UseCatalog(nullptr); }
};

TEST_F(TranslateTest, WithoutACatalogTheTextsAreEnglish) {
  UseCatalog(nullptr);
  EXPECT_STREQ(_("Cancel"), "Cancel");
  EXPECT_STREQ(P_("{count} file", "{count} files", 1), "{count} file");
  EXPECT_STREQ(P_("{count} file", "{count} files", 0), "{count} files");
}

TEST_F(TranslateTest, TheCatalogInUseTranslatesAndLeavesTheRestEnglish) {
  const auto catalog =
      MoCatalog::Read(test::MoBytes({{"", test::Header()},
                                     {"Cancel", "Abbrechen"},
                                     {std::string("{count} file\0{count} files", 26),
                                      std::string("{count} Datei\0{count} Dateien", 29)},
                                     {"Empty", ""}}));
  ASSERT_TRUE(catalog.has_value());
  UseCatalog(&*catalog);
  EXPECT_STREQ(_("Cancel"), "Abbrechen");
  EXPECT_STREQ(_("Close"), "Close");
  // An entry without its translation keeps the English.
  EXPECT_STREQ(_("Empty"), "Empty");
  EXPECT_STREQ(P_("{count} file", "{count} files", 1), "{count} Datei");
  EXPECT_STREQ(P_("{count} file", "{count} files", 4), "{count} Dateien");
  EXPECT_STREQ(P_("{count} day", "{count} days", 4), "{count} days");
}

TEST(FormatTest, FillsNamedPlaceholdersInAnyOrder) {
  const struct {
    const char* pattern;
    const char* expected;
  } cases[] = {
      {"{name} not saved: {reason}", "a.txt not saved: disk full"},
      {"{reason} \xE2\x80\x93 {name}", "disk full \xE2\x80\x93 a.txt"},
      {"{name}{name}", "a.txta.txt"},
      // Text that is not a known placeholder stays as written.
      {"{unknown} {name", "{unknown} {name"},
      {"{{name}} and {", "{name}} and {"},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    EXPECT_EQ(Format(c.pattern, {{"name", "a.txt"}, {"reason", "disk full"}}), c.expected);
  }
  // A value that looks like a placeholder is not filled in again.
  EXPECT_EQ(Format("{a} {b}", {{"a", "{b}"}, {"b", "x"}}), "{b} x");
}

}  // namespace
}  // namespace text
