// The user's own folders for what the launcher keeps between runs: the site data
// of the pages it shows (cookies, local storage) and the engine's cache.
#pragma once

#include <string>

namespace os {

// $XDG_DATA_HOME/ostrel, or ~/.local/share/ostrel when XDG_DATA_HOME is unset,
// empty or relative (as the XDG base directory rules say). Made with mode 0700
// where missing, with its missing parents; an existing one of this user is
// closed to others again, since it holds logins. Returned without a trailing
// separator; empty (and why written to standard error) when it cannot be made
// or is not this user's own folder.
std::string UserDataFolder();

// The same for the cache: $XDG_CACHE_HOME/ostrel, else ~/.cache/ostrel.
std::string UserCacheFolder();

}  // namespace os
