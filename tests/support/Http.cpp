#include "support/Http.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <httplib.h>

namespace ostrel::e2e {
namespace {

httplib::Client Client(int port, std::chrono::milliseconds timeout) {
  httplib::Client result("127.0.0.1", port);
  // The limit applies to connecting, reading and writing separately, so a whole request can take
  // longer than timeout.
  result.set_connection_timeout(timeout);
  result.set_read_timeout(timeout);
  result.set_write_timeout(timeout);
  result.set_keep_alive(false);
  return result;
}

HttpResponse Convert(const httplib::Result& result) {
  HttpResponse response;
  // Without a response the status stays 0, which is what makes Answered() false.
  if (!result) {
    response.error = httplib::to_string(result.error());
    return response;
  }
  response.status = result->status;
  response.body = result->body;
  response.contentType = result->get_header_value("Content-Type");
  return response;
}

sockaddr_in LoopbackAddress(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

}  // namespace

HttpResponse HttpGet(int port, const std::string& path, std::chrono::milliseconds timeout) {
  auto http = Client(port, timeout);
  return Convert(http.Get(path));
}

HttpResponse HttpPost(int port, const std::string& path, const std::string& body,
                      const std::string& contentType, std::chrono::milliseconds timeout) {
  auto http = Client(port, timeout);
  return Convert(http.Post(path, body, contentType));
}

bool PortInUse(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const sockaddr_in address = LoopbackAddress(port);
  // The kernel completes the handshake for a listening socket, so this succeeds even if the server
  // never calls accept.
  const bool connected =
      ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return connected;
}

int ListenOnLoopback(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  const sockaddr_in address = LoopbackAddress(port);
  // A port a test's launcher just left may still be in TIME_WAIT.
  const int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  // Binding alone would still refuse connections; listen makes the port reachable.
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd, 16) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace ostrel::e2e
