// The text work of the navigation policy: which of its tests an address meets,
// and what a local-file link becomes. Pure functions, so that every case can be
// checked without a window.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace policy {

// 1-based position of the first occurrence of `needle` in `text`, byte by byte
// and case-sensitive; 0 when there is none (and for an empty needle).
std::size_t Pos(std::string_view needle, std::string_view text);

// Replaces the occurrences of `from`, scanning left to right, non-overlapping,
// never scanning again what was inserted.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);

// What a local-file link names: the text from its 24th character on (wherever
// the prefix was found), every "/" turned into `separator`, then every "%20"
// into a space. No other escape is decoded.
std::string LocalPathFromLink(std::string_view text, char separator);

// The outcome of the policy's three tests for one address, in their order.
struct Decision {
  bool errorPage = false;  // the marker: nothing else is looked at
  bool localFile = false;  // open `localPath`, maximized
  std::string localPath;
  bool callLink = false;  // hand `callText` whole to the shell
  std::string callText;   // the text as the local-file test left it
};
Decision Decide(std::string_view text, char separator);

}  // namespace policy
