/*
 * Covers /run/user with an empty tmpfs that is visible only in a mount namespace of this process
 * and its children, and remembers whether that worked.
 */
#include "support/PrivateRunUser.h"

#include <sched.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>

namespace ostrel::e2e {
namespace {

bool hidden = false;

std::string SystemError(const std::string& what) { return what + ": " + std::strerror(errno); }

}  // namespace

std::string HideUserRuntimeFolders() {
  if (::unshare(CLONE_NEWNS) != 0) return SystemError("unshare");
  // Nothing mounted here may reach the machine's own mount table.
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    return SystemError("making the mounts private");
  if (::mount("ostrel-e2e-run-user", "/run/user", "tmpfs", MS_NOSUID | MS_NODEV | MS_NOEXEC,
              "mode=0755,size=1m") != 0)
    return SystemError("mounting a tmpfs on /run/user");
  // Reached only after all three steps succeed, so a failure in any of them leaves
  // UserRuntimeFoldersHidden false.
  hidden = true;
  return {};
}

bool UserRuntimeFoldersHidden() { return hidden; }

}  // namespace ostrel::e2e
