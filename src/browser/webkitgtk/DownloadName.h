// The name a save dialog proposes for a download. The server suggests it, so it
// is outside input: only a plain name in the chosen folder may come of it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace browser::webkitgtk {

// The longest file name the file systems take, in bytes.
inline constexpr std::size_t kLongestFileName = 255;
// What the engine appends to a download's name while it is written
// (".wkdownload"): the name must leave room for it.
inline constexpr std::size_t kEngineSuffixBytes = 11;
// The longest name a download may be saved under.
inline constexpr std::size_t kLongestDownloadName = kLongestFileName - kEngineSuffixBytes;

// The last part of `suggested` after any "/" or "\", without control
// characters, leading dots or spaces, or trailing spaces; "download" when
// nothing is left. Cut to fit kLongestDownloadName with FitDownloadName.
std::string DownloadName(std::string_view suggested);

// `name` shortened to at most kLongestDownloadName bytes: the part before its
// extension is cut at a UTF-8 character's start, the extension (a short last
// part after a dot) is kept.
std::string FitDownloadName(std::string_view name);

}  // namespace browser::webkitgtk
