// The catalogs built into a program (this test program carries the launcher's,
// cmake/Translations.cmake) and the choice among them by the user's interface
// language.
#include "text/win32/BuiltInCatalog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "text/LanguageChoice.h"
#include "text/Translate.h"

namespace text::win32 {
namespace {

std::string CatalogFor(LANGID id) {
  HMODULE self = ::GetModuleHandleW(nullptr);
  return ChooseCatalog({LanguageName(id)},
                       [self](const std::string& name) { return HasCatalog(self, name); });
}

TEST(BuiltInCatalogTest, EachInterfaceLanguageGetsItsCatalog) {
  const struct {
    LANGID id;
    const char* catalog;
  } cases[] = {
      {0x0407, "de"},  // German (Germany)
      {0x0C07, "de"},  // German (Austria)
      {0x0807, "de"},  // German (Switzerland)
      {0x1007, "de"},  // German (Luxembourg)
      {0x0409, ""},    // English (United States): the texts as written
      {0x0809, ""},    // English (United Kingdom)
      {0x040C, ""},    // French: no catalog yet, English
      {0x0416, ""},    // Portuguese (Brazil): no catalog yet
      {0x0000, ""},    // neutral: no language of its own
      {0x0400, ""},    // neutral, the user's default: the same
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.id) + " " + LanguageName(c.id));
    EXPECT_EQ(CatalogFor(c.id), c.catalog);
  }
}

TEST(BuiltInCatalogTest, OnlyTheCatalogsOfTheBuildAreThere) {
  HMODULE self = ::GetModuleHandleW(nullptr);
  EXPECT_TRUE(HasCatalog(self, "de"));
  EXPECT_FALSE(HasCatalog(self, "fr"));
  EXPECT_FALSE(HasCatalog(self, ""));
}

// Run twice by ctest: under Wine with the desktop in German (LANG), where
// OSTREL_EXPECT_UI_CATALOG=de, and in English, where it is empty.
TEST(BuiltInCatalogTest, TheUsersInterfaceLanguageChoosesTheTexts) {
  const char* expected = std::getenv("OSTREL_EXPECT_UI_CATALOG");
  const std::string catalog = expected != nullptr ? expected : "";
  std::string languages;
  for (const std::string& name : PreferredUiLanguages()) languages += name + " ";
  SCOPED_TRACE("interface languages: " + languages);
  EXPECT_EQ(UseBuiltInCatalog(::GetModuleHandleW(nullptr)), catalog);
  if (catalog == "de") {
    EXPECT_STREQ(_("_Keep copying"), "_Weiter kopieren");
    EXPECT_STREQ(_("Cancel"), "Abbrechen");
    EXPECT_STREQ(P_("{count} item was not copied:", "{count} items were not copied:", 2),
                 "{count} Elemente wurden nicht kopiert:");
  } else {
    EXPECT_STREQ(_("_Keep copying"), "_Keep copying");
  }
  UseCatalog(nullptr);
}

}  // namespace
}  // namespace text::win32
