// The file chooser's filter for a file input's `accept` list.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace browser::webkitgtk {

struct AcceptFilter {
  // The list as the user sees it: its entries, cleaned, joined by ", ".
  std::string name;
  // Case-insensitive name patterns, one per extension (".csv" -> "*.[cC][sS][vV]").
  std::vector<std::string> patterns;
  // MIME types, lowercase, with "type/*" for a whole kind.
  std::vector<std::string> mimeTypes;
};

// One filter for all of `accept` (extensions and MIME types together), or none
// when the list names nothing a file can match. Entries are trimmed; empty
// ones, and ones that are neither ".ext" nor "type/subtype", are left out, as
// are extensions holding a pattern's special characters or a slash.
std::optional<AcceptFilter> FilterFromAccept(std::string_view accept);

}  // namespace browser::webkitgtk
