/*
 * Turns the text of an accept list into one filter for the file chooser. The list is cut at its
 * commas, and each trimmed entry goes one of two ways: a leading dot makes a name pattern, and
 * otherwise a well-formed type/subtype is kept as a MIME type. An entry that fits neither is
 * dropped without failing the rest.
 */
#include "browser/webkitgtk/AcceptFilter.h"

#include <cctype>

namespace browser::webkitgtk {
namespace {

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())) != 0)
    text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())) != 0)
    text.remove_suffix(1);
  return text;
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// Matches the extension whatever its letters' case, as pages mean it.
std::optional<std::string> ExtensionPattern(std::string_view extension) {
  // A lone "." names no extension.
  if (extension.size() < 2) return std::nullopt;
  std::string pattern = "*";
  for (const char c : extension) {
    // Nothing is escaped in the pattern, so one such character drops the whole entry: ".a*" gives
    // no pattern rather than a wider match.
    if (c == '*' || c == '?' || c == '[' || c == ']' || c == '\\' || c == '/' ||
        std::isspace(static_cast<unsigned char>(c)) != 0)
      return std::nullopt;
    const auto u = static_cast<unsigned char>(c);
    // Only letters need a bracket pair: ".mp3" becomes "*.[mM][pP]3".
    if (std::isalpha(u) != 0) {
      pattern += '[';
      pattern += static_cast<char>(std::tolower(u));
      pattern += static_cast<char>(std::toupper(u));
      pattern += ']';
    } else {
      pattern += c;
    }
  }
  return pattern;
}

bool IsMimeType(std::string_view type) {
  const std::size_t slash = type.find('/');
  if (slash == 0 || slash == std::string_view::npos || slash + 1 == type.size()) return false;
  if (type.find('/', slash + 1) != std::string_view::npos) return false;
  for (const char c : type)
    if (std::isspace(static_cast<unsigned char>(c)) != 0 || c == ',') return false;
  return true;
}

}  // namespace

std::optional<AcceptFilter> FilterFromAccept(std::string_view accept) {
  AcceptFilter filter;
  std::vector<std::string> shown;
  while (true) {
    const std::size_t comma = accept.find(',');
    // Without a comma left, the length is npos and substr takes all the rest.
    const std::string_view entry = Trimmed(accept.substr(0, comma));
    if (entry.starts_with('.')) {
      if (auto pattern = ExtensionPattern(entry)) {
        filter.patterns.push_back(*pattern);
        shown.push_back(Lower(entry));
      }
    } else if (IsMimeType(entry)) {
      filter.mimeTypes.push_back(Lower(entry));
      shown.push_back(Lower(entry));
    }
    // Tested after the entry is handled, so that the last or only entry counts too.
    if (comma == std::string_view::npos) break;
    accept.remove_prefix(comma + 1);
  }
  if (shown.empty()) return std::nullopt;
  for (const std::string& entry : shown) filter.name += (filter.name.empty() ? "" : ", ") + entry;
  return filter;
}

}  // namespace browser::webkitgtk
