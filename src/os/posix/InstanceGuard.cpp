// The instance lock, and the hand-over channel between copies: a UNIX socket
// beside the lock, mode 0600, on which the running copy listens. A starting copy
// writes fixed-size records to it and never waits for an answer.
#include "os/InstanceGuard.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>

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

// Windows found in other copies: the connected channel to each.
std::map<HWND, int>& RemoteWindows() {
  static std::map<HWND, int> windows;
  return windows;
}

std::function<void(const MSG&)>& LocalPoster() {
  static std::function<void(const MSG&)> poster;
  return poster;
}

bool WriteRecord(int fd, const Record& record) {
  const auto* bytes = reinterpret_cast<const char*>(&record);
  std::size_t done = 0;
  while (done < sizeof record) {
    const ssize_t n = send(fd, bytes + done, sizeof record - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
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
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return nullptr;
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return nullptr;
  }
  auto window = reinterpret_cast<HWND>(static_cast<std::intptr_t>(fd) + 1);
  RemoteWindows()[window] = fd;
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
