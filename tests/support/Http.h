// Requests to the local web application, from the test's side.
#pragma once

#include <chrono>
#include <string>

namespace ostrel::e2e {

struct HttpResponse {
  int status = 0;  // 0: no answer (see error)
  std::string body;
  std::string contentType;
  std::string error;

  bool Answered() const { return status > 0; }
};

HttpResponse HttpGet(int port, const std::string& path,
                     std::chrono::milliseconds timeout = std::chrono::seconds(2));
HttpResponse HttpPost(int port, const std::string& path, const std::string& body,
                      const std::string& contentType,
                      std::chrono::milliseconds timeout = std::chrono::seconds(2));
// Something accepts connections on 127.0.0.1:port.
bool PortInUse(int port);
// A socket listening on 127.0.0.1:port that the caller owns and closes, for a
// server that answers in a way of its own (or never); -1 when the port cannot
// be had.
int ListenOnLoopback(int port);

}  // namespace ostrel::e2e
