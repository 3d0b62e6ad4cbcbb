// The running copy's end of the hand-over: a GIO socket service on the channel,
// read on the GUI thread. Only this user's copies are heard, and of what they
// send only a restore request and a request to come to the front (with the
// activation token of the start that asked).
//
// A start writes its records at once and goes; a peer that connects and says
// nothing must not cost the window its descriptors. So only a few connections
// are heard at a time (those over the limit are closed as they come in), and a
// connection that has not finished a record within a second is dropped.
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <string>

#include <gio/gio.h>
#include <gio/gunixsocketaddress.h>

#include "os/InstanceGuard.h"
#include "os/posix/HandOverChannel.h"
#include "os/posix/RuntimeFolder.h"

namespace os {
namespace {

using posix::ChannelPath;
using posix::kForeground;
using posix::kPost;
using posix::ReadRecord;
using posix::RecordReader;

// Starts racing each other are a few at a time; more is a flood.
constexpr unsigned kMaxConnections = 8;
constexpr guint kRecordDeadlineMs = 1000;

struct Listener {
  HandOverReceiver receiver;
  HWND window = nullptr;
  GSocketService* service = nullptr;
  unsigned connections = 0;
};

Listener& TheListener() {
  static Listener listener;
  return listener;
}

struct Connection {
  GSocketConnection* connection;
  GCancellable* cancellable;
  guint deadline;
  RecordReader records;
  char chunk[1024];
};

gboolean OnDeadline(gpointer data) {
  auto* reader = static_cast<Connection*>(data);
  reader->deadline = 0;
  // The pending read ends cancelled, and OnChunkRead drops the connection.
  g_cancellable_cancel(reader->cancellable);
  return G_SOURCE_REMOVE;
}

void Restart(Connection* reader) {
  if (reader->deadline != 0) g_source_remove(reader->deadline);
  reader->deadline = g_timeout_add(kRecordDeadlineMs, OnDeadline, reader);
}

void Drop(Connection* reader) {
  if (reader->deadline != 0) g_source_remove(reader->deadline);
  g_io_stream_close(G_IO_STREAM(reader->connection), nullptr, nullptr);
  g_object_unref(reader->connection);
  g_object_unref(reader->cancellable);
  --TheListener().connections;
  delete reader;
}

void ReadNext(Connection* reader);

void Act(const ReadRecord& record) {
  Listener& listener = TheListener();
  if (record.header.kind == kPost && record.header.message == WM_SYSCOMMAND &&
      (record.header.wParam & 0xFFF0) == SC_RESTORE && listener.receiver.post) {
    MSG msg{};
    msg.hwnd = listener.window;
    msg.message = WM_SYSCOMMAND;
    msg.wParam = SC_RESTORE;
    msg.lParam = 0;
    listener.receiver.post(msg);
  } else if (record.header.kind == kForeground && listener.receiver.bringToFront) {
    listener.receiver.bringToFront(record.token);
  }
}

void OnChunkRead(GObject* source, GAsyncResult* result, gpointer data) {
  auto* reader = static_cast<Connection*>(data);
  const gssize read = g_input_stream_read_finish(G_INPUT_STREAM(source), result, nullptr);
  if (read > 0) {
    for (const ReadRecord& record :
         reader->records.Feed({reader->chunk, static_cast<std::size_t>(read)})) {
      Act(record);
      Restart(reader);
    }
  }
  // Ended, failed or sent what no copy sends: the connection is dropped,
  // and with it any record it left unfinished.
  if (read <= 0 || reader->records.Broken()) {
    Drop(reader);
    return;
  }
  ReadNext(reader);
}

void ReadNext(Connection* reader) {
  GInputStream* in = g_io_stream_get_input_stream(G_IO_STREAM(reader->connection));
  g_input_stream_read_async(in, reader->chunk, sizeof reader->chunk, G_PRIORITY_DEFAULT,
                            reader->cancellable, OnChunkRead, reader);
}

gboolean OnIncoming(GSocketService*, GSocketConnection* connection, GObject*, gpointer) {
  // Only this user can reach the folder; the peer's identity is checked anyway.
  GCredentials* credentials =
      g_socket_get_credentials(g_socket_connection_get_socket(connection), nullptr);
  const bool sameUser =
      credentials != nullptr && g_credentials_get_unix_user(credentials, nullptr) == getuid();
  if (credentials != nullptr) g_object_unref(credentials);
  if (!sameUser || TheListener().connections >= kMaxConnections) {
    g_io_stream_close(G_IO_STREAM(connection), nullptr, nullptr);
    return TRUE;
  }
  ++TheListener().connections;
  auto* reader =
      new Connection{G_SOCKET_CONNECTION(g_object_ref(connection)), g_cancellable_new(), 0, {}, {}};
  Restart(reader);
  ReadNext(reader);
  return TRUE;
}

}  // namespace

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
