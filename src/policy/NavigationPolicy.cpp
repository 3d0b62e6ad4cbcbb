/*
 * Sorts an address by substring tests that match anywhere in the text. Decide stops at the
 * error-page marker; otherwise a local-file link is turned into a path by LocalPathFromLink, and
 * the call test then reads that path instead of the address.
 */
#include "policy/NavigationPolicy.h"

#include "OstrelConstants.h"

namespace policy {

std::size_t Pos(std::string_view needle, std::string_view text) {
  if (needle.empty()) return 0;
  const auto at = text.find(needle);
  // The added 1 keeps a match at offset 0 apart from no match.
  return at == std::string_view::npos ? 0 : at + 1;
}

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
  // An empty `from` would match without moving `start`, and the loop would never end.
  if (from.empty()) return std::string(text);
  std::string out;
  out.reserve(text.size());
  std::size_t start = 0;
  for (auto at = text.find(from); at != std::string_view::npos; at = text.find(from, start)) {
    out.append(text.substr(start, at - start));
    out.append(to);
    start = at + from.size();
  }
  out.append(text.substr(start));
  return out;
}

std::string LocalPathFromLink(std::string_view text, char separator) {
  const std::size_t prefixLength = ostrel::kLocalFilePrefix.size();
  // A text shorter than the prefix gives an empty path; substr past its end would throw.
  const std::string_view rest = text.size() > prefixLength ? text.substr(prefixLength) : "";
  const std::string separated = ReplaceAll(rest, "/", std::string_view(&separator, 1));
  return ReplaceAll(separated, "%20", " ");
}

Decision Decide(std::string_view text, char separator) {
  Decision decision;
  if (Pos(ostrel::kErrorPageMarker, text) > 0) {
    decision.errorPage = true;
    return decision;
  }
  std::string current(text);
  if (Pos(ostrel::kLocalFilePrefix, text) > 0) {
    decision.localFile = true;
    decision.localPath = LocalPathFromLink(text, separator);
    current = decision.localPath;
  }
  if (Pos(ostrel::kCallPrefix, current) > 0) {
    decision.callLink = true;
    decision.callText = current;
  }
  return decision;
}

}  // namespace policy
