#pragma once

#include <optional>
#include <string>

namespace os::posix {

// A folder that only this user can write, for the instance lock and the
// hand-over channel: $XDG_RUNTIME_DIR (per user and login), or else a folder
// of ours under the system's temporary folder, made with mode 0700 and checked
// to be a real folder of this user that nobody else can write. nullopt when
// there is no such folder. The result ends without a separator.
std::optional<std::string> RuntimeFolder();

}  // namespace os::posix
