// The launcher's folders in the user's home: what it keeps between starts, and
// what it may lose.
#pragma once

#include <string>

namespace os {

// $XDG_DATA_HOME/ostrel (by default ~/.local/share/ostrel) and
// $XDG_CACHE_HOME/ostrel (~/.cache/ostrel). Each is created, with its parents,
// readable by the user alone (0700); returned without a trailing slash, or ""
// when it cannot be made.
std::string UserDataFolder();
std::string UserCacheFolder();

}  // namespace os
