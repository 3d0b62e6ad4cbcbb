// Which catalog serves the user's languages.
#include "text/LanguageChoice.h"

#include <gtest/gtest.h>

#include <set>

namespace text {
namespace {

TEST(LanguageChoiceTest, TheFirstLanguageWithACatalogServes) {
  const std::set<std::string> available = {"de", "pt_BR", "sr"};
  const auto exists = [&](const std::string& name) { return available.count(name) > 0; };
  const struct {
    std::vector<std::string> preferred;
    std::string catalog;
  } cases[] = {
      {{"de-DE"}, "de"},
      {{"de-AT", "en-US"}, "de"},
      {{"de_CH.UTF-8"}, "de"},
      {{"de_DE@euro"}, "de"},
      {{"DE"}, "de"},
      {{"en-US", "de-DE"}, ""},
      {{"fr-FR", "de-DE"}, "de"},
      {{"fr-FR"}, ""},
      {{"pt-BR"}, "pt_BR"},
      {{"pt-PT"}, ""},
      {{"sr-Latn-RS"}, "sr"},
      {{}, ""},
      {{"", "../de", "de-DE"}, "de"},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const auto& name : c.preferred) shown += name + " ";
    SCOPED_TRACE(shown);
    EXPECT_EQ(ChooseCatalog(c.preferred, exists), c.catalog);
  }
}

}  // namespace
}  // namespace text
