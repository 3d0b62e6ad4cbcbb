/*
 * Compares the lower-cased text before an address's first colon with a fixed list, ignoring the
 * rest.
 */
#include "browser/webkitgtk/ShownSchemes.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace browser::webkitgtk {

bool EngineShowsAddress(std::string_view uri) {
  static constexpr std::array<std::string_view, 6> kShown = {"http", "https", "file",
                                                             "data", "about", "blob"};
  const auto colon = uri.find(':');
  if (colon == std::string_view::npos) return false;
  std::string scheme(uri.substr(0, colon));
  // Taken as unsigned char because std::tolower is undefined for other negative values.
  std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // The whole scheme must match: "HTTPS:" passes, "httpx:" does not.
  return std::find(kShown.begin(), kShown.end(), scheme) != kShown.end();
}

}  // namespace browser::webkitgtk
