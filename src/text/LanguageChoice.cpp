#include "text/LanguageChoice.h"

#include <cctype>
#include <vector>

namespace text {

namespace {

// "de-DE", "de_DE.UTF-8", "de_DE@euro", "zh-Hans-CN" -> "de"/"zh" and
// "DE"/"CN"; letters and digits only, so that no name reaches the catalog
// look-up that is not a language's.
void Split(const std::string& name, std::string& language, std::string& region) {
  language.clear();
  region.clear();
  std::vector<std::string> parts(1);
  for (char letter : name) {
    if (letter == '.' || letter == '@') break;
    if (letter == '-' || letter == '_') {
      parts.emplace_back();
    } else if (std::isalnum(static_cast<unsigned char>(letter))) {
      parts.back() += letter;
    } else {
      return;
    }
  }
  for (char letter : parts.front())
    language += static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
  // After the language, a script (four letters) may come before the region.
  for (std::size_t i = 1; i < parts.size(); ++i) {
    if (parts[i].size() != 2 && parts[i].size() != 3) continue;
    for (char letter : parts[i])
      region += static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    return;
  }
}

}  // namespace

std::string ChooseCatalog(const std::vector<std::string>& preferred,
                          const std::function<bool(const std::string&)>& exists) {
  for (const std::string& name : preferred) {
    std::string language, region;
    Split(name, language, region);
    if (language.size() < 2 || language.size() > 3) continue;
    // English is the texts as written: a user who puts it before others gets it.
    if (language == "en") return {};
    if (!region.empty() && exists(language + "_" + region)) return language + "_" + region;
    if (exists(language)) return language;
  }
  return {};
}

}  // namespace text
