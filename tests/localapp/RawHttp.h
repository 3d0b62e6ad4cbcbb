// Requests written byte for byte, for what the library's client would not send.
#pragma once

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <arpa/inet.h>

#include <string>

namespace ostrel::localapp::test {

// Sends `request` on a new connection (as much of it as the server takes) and returns all the
// server says until it closes the connection; empty if nothing came within the time limit.
inline std::string ExchangeRaw(int port, const std::string& request, int timeoutMs = 10000) {
  const int sock = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string response;
  if (connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) {
    // A server that refuses the request may close before all of it is sent.
    for (std::size_t sent = 0; sent < request.size();) {
      const ssize_t put = send(sock, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
      if (put <= 0) {
        break;
      }
      sent += static_cast<std::size_t>(put);
    }
    pollfd entry{sock, POLLIN, 0};
    char buffer[4096];
    while (poll(&entry, 1, timeoutMs) > 0) {
      const ssize_t got = recv(sock, buffer, sizeof(buffer), 0);
      if (got <= 0) {
        break;
      }
      response.append(buffer, static_cast<std::size_t>(got));
    }
  }
  close(sock);
  return response;
}

// The status of the first response in `response`, 0 if there is none.
inline int FirstStatus(const std::string& response) {
  constexpr std::string_view kVersion = "HTTP/1.1 ";
  if (response.compare(0, kVersion.size(), kVersion) != 0) {
    return 0;
  }
  return std::atoi(response.c_str() + kVersion.size());
}

}  // namespace ostrel::localapp::test
