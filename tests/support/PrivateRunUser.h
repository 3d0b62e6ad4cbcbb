#pragma once

#include <string>

namespace ostrel::e2e {

// Puts an empty folder of this process's own over /run/user (a private mount
// namespace with a tmpfs there), for this process and everything it starts.
// The launcher keeps its lock in /run/user/<uid> when that exists, which would
// tie every test to the developer's own session; hidden, the launchers fall
// back to the private home each session gives them, and a test can make a
// /run/user/<uid> of its own. Call after EnterPrivateNetwork (which gives a
// user namespace to those who are not root). Returns an empty string on
// success, otherwise why the machine's /run/user stays in view.
std::string HideUserRuntimeFolders();

// Whether HideUserRuntimeFolders succeeded in this process.
bool UserRuntimeFoldersHidden();

}  // namespace ostrel::e2e
