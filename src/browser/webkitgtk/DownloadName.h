// The name a save dialog proposes for a download. The server suggests it, so it
// is outside input: only a plain name in the chosen folder may come of it.
#pragma once

#include <string>
#include <string_view>

namespace browser::webkitgtk {

// The last part of `suggested` after any "/" or "\", without control
// characters, leading dots or spaces, or trailing spaces; cut to 255 bytes at
// a UTF-8 character's start. "download" when nothing is left.
std::string DownloadName(std::string_view suggested);

}  // namespace browser::webkitgtk
