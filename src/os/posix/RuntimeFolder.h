// Where the instance lock and the hand-over channel live: one folder per user,
// found from the user's identity alone, so that every copy this user starts
// finds the same one, whatever its environment (a desktop session, su, ssh,
// cron). XDG_RUNTIME_DIR is not consulted: sessions that lack it would
// otherwise take a lock of their own.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace os::posix {

// The folder for this process's user: see ChooseRuntimeFolder. The first time
// there is none, why is written to standard error. The result ends without a
// separator.
std::optional<std::string> RuntimeFolder();

// The rule, with the places it looks at given:
// 1. `userRuntimeFolder` (the user's runtime folder the login manager keeps,
//    /run/user/<uid>) when it is a real folder (no link) of `uid` that no one
//    else may write to;
// 2. otherwise `home`/.cache/ostrel, made with mode 0700 where missing (and
//    .cache with it), when `home` and .cache are folders of `uid` that no one
//    else may write to, so that no one else can have made or replaced the
//    folder; it must be a real folder of `uid`, and is closed to others.
// `home` is the user's home: HOME when it names a folder of `uid`, otherwise the
// account's home from the user database (see HomeFolder).
struct FolderChoice {
  std::optional<std::string> folder;
  std::string problem;  // why there is none; empty when there is one
};
FolderChoice ChooseRuntimeFolder(uid_t uid, const std::string& userRuntimeFolder,
                                 const std::string& home);

// The home of `uid` as described above; empty when there is none.
std::string HomeFolder(uid_t uid);

// For tests of the layer: makes RuntimeFolder() answer `folder` (nullopt: the
// rule again).
void OverrideRuntimeFolder(std::optional<std::string> folder);

}  // namespace os::posix
