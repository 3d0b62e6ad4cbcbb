// The starting copy's end of the hand-over: finds the running copy's channel
// and writes its requests to it.
//
// The running copy accepts only from its GUI thread, so a copy that is busy,
// stopped or hung leaves connections in the socket's small backlog; once that
// is full a blocking connect would wait for as long as the running copy does.
// A starting copy therefore connects and writes without blocking, within one
// bounded time for the whole hand-over, and treats a copy that does not take
// the connection in that time as one without a window.
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>

#include "os/InstanceGuard.h"
#include "os/LocalMessages.h"
#include "os/posix/HandOverChannel.h"
#include "os/posix/RuntimeFolder.h"

namespace os {
namespace {

using posix::ChannelPath;

using Clock = std::chrono::steady_clock;

// What the whole hand-over (connecting and every write) may take.
constexpr auto kHandOverBudget = std::chrono::milliseconds(1000);
// Between attempts to connect while the running copy's backlog is full.
constexpr auto kConnectRetry = std::chrono::milliseconds(10);

// A window found in another copy: the connected channel to it, and when the
// hand-over that found it has to be done.
struct RemoteWindow {
  int fd;
  Clock::time_point deadline;
};

std::map<HWND, RemoteWindow>& RemoteWindows() {
  static std::map<HWND, RemoteWindow> windows;
  return windows;
}

int MillisecondsLeft(Clock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// Waits until `fd` can be written to, at the latest until `deadline`.
bool WaitWritable(int fd, Clock::time_point deadline) {
  for (;;) {
    pollfd entry{fd, POLLOUT, 0};
    const int ready = poll(&entry, 1, MillisecondsLeft(deadline));
    if (ready < 0 && errno == EINTR) continue;
    return ready > 0 && (entry.revents & POLLOUT) != 0;
  }
}

// Connects the non-blocking `fd` to the listener at `address` before `deadline`.
// A UNIX socket refuses at once with EAGAIN while the listener's backlog is
// full, and cannot be waited on for room there: so it is asked again.
bool ConnectBefore(int fd, const sockaddr_un& address, Clock::time_point deadline) {
  for (;;) {
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return true;
    if (errno == EINTR) continue;
    if (errno == EINPROGRESS) {
      if (!WaitWritable(fd, deadline)) return false;
      int error = 0;
      socklen_t length = sizeof error;
      return getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
    }
    if (errno != EAGAIN || Clock::now() + kConnectRetry >= deadline) return false;
    std::this_thread::sleep_for(kConnectRetry);
  }
}

bool WriteRecord(const RemoteWindow& remote, const std::string& record) {
  std::size_t done = 0;
  while (done < record.size()) {
    const ssize_t n =
        send(remote.fd, record.data() + done, record.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) &&
        WaitWritable(remote.fd, remote.deadline))
      continue;
    return false;
  }
  return true;
}

// The token this copy was launched with: the Wayland one, else the X11 startup
// id; empty when there is none or it is unusable. Both are taken out of the
// environment so that nothing started later presents itself with them.
std::string TakeActivationToken() {
  std::string token;
  for (const char* name : {"XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID"}) {
    const char* value = std::getenv(name);
    if (token.empty() && value != nullptr && posix::IsActivationToken(value)) token = value;
    unsetenv(name);
  }
  return token;
}

}  // namespace

HWND FindWindowA(const char* className, const char*) {
  const auto folder = posix::RuntimeFolder();
  if (!folder || className == nullptr) return nullptr;
  const std::string path = ChannelPath(*folder, className);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return nullptr;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const auto deadline = Clock::now() + kHandOverBudget;
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return nullptr;
  if (!ConnectBefore(fd, address, deadline)) {
    close(fd);
    return nullptr;
  }
  auto window = reinterpret_cast<HWND>(static_cast<std::intptr_t>(fd) + 1);
  RemoteWindows()[window] = RemoteWindow{fd, deadline};
  return window;
}

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (auto remote = RemoteWindows().find(window); remote != RemoteWindows().end())
    return WriteRecord(remote->second, posix::EncodePost(message, wParam, lParam)) ? TRUE : FALSE;
  // A window of this process: into the application's own queue.
  MSG msg{};
  msg.hwnd = window;
  msg.message = message;
  msg.wParam = wParam;
  msg.lParam = lParam;
  return PostLocalMessage(msg);
}

BOOL SetForegroundWindow(HWND window) {
  auto remote = RemoteWindows().find(window);
  if (remote == RemoteWindows().end()) return FALSE;
  return WriteRecord(remote->second, posix::EncodeForeground(TakeActivationToken())) ? TRUE : FALSE;
}

}  // namespace os
