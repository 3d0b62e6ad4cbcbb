// The instance lock, and the hand-over channel between copies: a UNIX socket
// beside the lock, mode 0600, on which the running copy listens. A starting copy
// writes fixed-size records to it and never waits for an answer.
//
// The running copy accepts only from its GUI thread, so a copy that is busy,
// stopped or hung leaves connections in the socket's small backlog; once that
// is full a blocking connect would wait for as long as the running copy does.
// A starting copy therefore connects and writes without blocking, within one
// bounded time for the whole hand-over, and treats a copy that does not take
// the connection in that time as one without a window.
#include "os/InstanceGuard.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <thread>

#include <gio/gio.h>
#include <gio/gunixsocketaddress.h>

#include "os/posix/RuntimeFolder.h"

namespace os {
namespace {

thread_local DWORD lastError = ERROR_SUCCESS;

// One record on the channel. Only a restore request and a request to come to
// the front are ever acted on.
struct Record {
  std::uint32_t magic;
  std::uint32_t kind;
  std::uint64_t message;
  std::uint64_t wParam;
  std::int64_t lParam;
};
constexpr std::uint32_t kMagic = 0x4F535452;  // "OSTR"
constexpr std::uint32_t kPost = 1;
constexpr std::uint32_t kForeground = 2;

std::string ChannelPath(const std::string& folder, const char* className) {
  return folder + "/" + className + ".socket";
}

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

std::function<void(const MSG&)>& LocalPoster() {
  static std::function<void(const MSG&)> poster;
  return poster;
}

bool WriteRecord(const RemoteWindow& remote, const Record& record) {
  const auto* bytes = reinterpret_cast<const char*>(&record);
  std::size_t done = 0;
  while (done < sizeof record) {
    const ssize_t n =
        send(remote.fd, bytes + done, sizeof record - done, MSG_NOSIGNAL | MSG_DONTWAIT);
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

// ---- the running copy's listener ----

struct Listener {
  HandOverReceiver receiver;
  HWND window = nullptr;
  GSocketService* service = nullptr;
};

Listener& TheListener() {
  static Listener listener;
  return listener;
}

struct Connection {
  GSocketConnection* connection;
  Record record;
};

void ReadNext(Connection* reader);

void OnRecordRead(GObject* source, GAsyncResult* result, gpointer data) {
  auto* reader = static_cast<Connection*>(data);
  gsize read = 0;
  const gboolean ok =
      g_input_stream_read_all_finish(G_INPUT_STREAM(source), result, &read, nullptr);
  if (!ok || read != sizeof(Record) || reader->record.magic != kMagic) {
    g_object_unref(reader->connection);
    delete reader;
    return;
  }
  const Record& record = reader->record;
  Listener& listener = TheListener();
  if (record.kind == kPost && record.message == WM_SYSCOMMAND &&
      (record.wParam & 0xFFF0) == SC_RESTORE && listener.receiver.post) {
    MSG msg{};
    msg.hwnd = listener.window;
    msg.message = WM_SYSCOMMAND;
    msg.wParam = SC_RESTORE;
    msg.lParam = 0;
    listener.receiver.post(msg);
  } else if (record.kind == kForeground && listener.receiver.bringToFront) {
    listener.receiver.bringToFront();
  }
  ReadNext(reader);
}

void ReadNext(Connection* reader) {
  GInputStream* in = g_io_stream_get_input_stream(G_IO_STREAM(reader->connection));
  g_input_stream_read_all_async(in, &reader->record, sizeof reader->record, G_PRIORITY_DEFAULT,
                                nullptr, OnRecordRead, reader);
}

gboolean OnIncoming(GSocketService*, GSocketConnection* connection, GObject*, gpointer) {
  // Only this user can reach the folder; the peer's identity is checked anyway.
  GCredentials* credentials =
      g_socket_get_credentials(g_socket_connection_get_socket(connection), nullptr);
  const bool sameUser =
      credentials != nullptr && g_credentials_get_unix_user(credentials, nullptr) == getuid();
  if (credentials != nullptr) g_object_unref(credentials);
  if (!sameUser) return TRUE;
  auto* reader = new Connection{G_SOCKET_CONNECTION(g_object_ref(connection)), {}};
  ReadNext(reader);
  return TRUE;
}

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
  // Held until the process ends; the descriptor is never closed.
  return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(fd) + 1);
}

DWORD GetLastError() { return lastError; }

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
    return WriteRecord(remote->second, Record{kMagic, kPost, message, wParam, lParam}) ? TRUE
                                                                                       : FALSE;
  if (!LocalPoster()) return FALSE;
  MSG msg{};
  msg.hwnd = window;
  msg.message = message;
  msg.wParam = wParam;
  msg.lParam = lParam;
  LocalPoster()(msg);
  return TRUE;
}

BOOL SetForegroundWindow(HWND window) {
  auto remote = RemoteWindows().find(window);
  if (remote == RemoteWindows().end()) return FALSE;
  return WriteRecord(remote->second, Record{kMagic, kForeground, 0, 0, 0}) ? TRUE : FALSE;
}

void SetLocalMessagePoster(std::function<void(const MSG&)> poster) {
  LocalPoster() = std::move(poster);
}

void PublishMainWindow(HWND mainWindow, const char* className, HandOverReceiver receiver) {
  Listener& listener = TheListener();
  if (listener.service != nullptr || className == nullptr || className[0] == '\0') return;
  const auto folder = posix::RuntimeFolder();
  if (!folder) return;
  const std::string path = ChannelPath(*folder, className);
  if (path.size() >= sizeof(sockaddr_un::sun_path)) return;  // no address can name it
  // A channel left by a copy that ended without cleaning up; this process holds
  // the instance lock, so no live copy can own it.
  unlink(path.c_str());
  GSocketAddress* address = g_unix_socket_address_new(path.c_str());
  GSocketService* service = g_socket_service_new();
  // The folder is this user's alone; the socket's own mode is narrowed after
  // binding (umask is process-wide, and the engine's threads run already).
  const gboolean bound =
      g_socket_listener_add_address(G_SOCKET_LISTENER(service), address, G_SOCKET_TYPE_STREAM,
                                    G_SOCKET_PROTOCOL_DEFAULT, nullptr, nullptr, nullptr);
  g_object_unref(address);
  if (!bound) {
    g_object_unref(service);
    return;
  }
  chmod(path.c_str(), 0600);
  listener.receiver = std::move(receiver);
  listener.window = mainWindow;
  listener.service = service;
  g_signal_connect(service, "incoming", G_CALLBACK(OnIncoming), nullptr);
  g_socket_service_start(service);
}

}  // namespace os
