/*
 * Gives the process a network namespace of its own and switches on the loopback interface there.
 * EnterPrivateNetwork tries the direct way first and goes through a user namespace when that is
 * refused; both ways end in BringLoopbackUp.
 */
#include "support/PrivateNetwork.h"

#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace ostrel::e2e {
namespace {

std::string SystemError(const std::string& what) { return what + ": " + std::strerror(errno); }

bool WriteProcFile(const char* path, const std::string& text) {
  const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // The kernel takes an id map in one write, so a short write counts as failure and is not
  // continued.
  const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ::close(fd);
  return written;
}

// A user namespace in which this user is itself, owning a new network namespace.
std::string EnterAsUser() {
  // Both ids are read before unshare, since inside the new namespace they show as the overflow id
  // until mapped.
  const uid_t uid = ::getuid();
  const gid_t gid = ::getgid();
  if (::unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) return SystemError("unshare");
  // An unprivileged process must deny setgroups before it may write gid_map. For uid 1000 the map
  // reads "1000 1000 1": one id, mapped onto itself.
  if (!WriteProcFile("/proc/self/setgroups", "deny") ||
      !WriteProcFile("/proc/self/uid_map",
                     std::to_string(uid) + " " + std::to_string(uid) + " 1") ||
      !WriteProcFile("/proc/self/gid_map",
                     std::to_string(gid) + " " + std::to_string(gid) + " 1")) {
    return SystemError("mapping the user into its namespace");
  }
  return {};
}

std::string BringLoopbackUp() {
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return SystemError("socket");
  ifreq request{};
  std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
  std::string error;
  if (::ioctl(fd, SIOCGIFFLAGS, &request) != 0) {
    error = SystemError("reading the loopback's flags");
  } else {
    // A new namespace starts with its loopback down; the flags read above are kept and two are
    // added.
    request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP | IFF_RUNNING);
    if (::ioctl(fd, SIOCSIFFLAGS, &request) != 0) error = SystemError("bringing loopback up");
  }
  ::close(fd);
  return error;
}

}  // namespace

std::string EnterPrivateNetwork() {
  if (::unshare(CLONE_NEWNET) != 0) {
    if (std::string error = EnterAsUser(); !error.empty()) return error;
  }
  return BringLoopbackUp();
}

}  // namespace ostrel::e2e
