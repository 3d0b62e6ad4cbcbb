// The instance lock: an exclusive flock on a file in the user's runtime folder.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "os/InstanceGuard.h"
#include "os/posix/RuntimeFolder.h"

namespace os {
namespace {

thread_local DWORD lastError = ERROR_SUCCESS;

}  // namespace

HANDLE CreateMutexA(void*, BOOL, const char* name) {
  lastError = ERROR_SUCCESS;
  const auto folder = posix::RuntimeFolder();
  if (!folder || name == nullptr || std::strchr(name, '/') != nullptr) {
    lastError = ERROR_ACCESS_DENIED;
    return nullptr;
  }
  const std::string path = *folder + "/" + name;
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    lastError = ERROR_ACCESS_DENIED;
    return nullptr;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) {
      lastError = ERROR_ALREADY_EXISTS;
      // Like a second handle to an existing mutex: valid, but not the owner.
      return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(fd) + 1);
    }
    close(fd);
    lastError = ERROR_ACCESS_DENIED;
    return nullptr;
  }
  // This copy runs on, and its children (the engine's processes, programs it
  // opens) must not present themselves with the token the desktop made for this
  // start. The toolkit reads DESKTOP_STARTUP_ID to end the start's notification
  // and removes it itself; nothing reads XDG_ACTIVATION_TOKEN. No other thread
  // runs yet, so the environment can change.
  unsetenv("XDG_ACTIVATION_TOKEN");
  // Held until the process ends; the descriptor is never closed.
  return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(fd) + 1);
}

DWORD GetLastError() { return lastError; }

}  // namespace os
