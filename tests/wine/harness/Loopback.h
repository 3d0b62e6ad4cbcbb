// The local web application's port, 127.0.0.1:1200, as the tests need it: a
// recorder of the requests that reach it, or a port that nothing answers on.
#pragma once

#include <winsock2.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ostrel::wine {

// Winsock for the life of the object.
class Winsock {
 public:
  Winsock();
  ~Winsock();
  Winsock(const Winsock&) = delete;
  Winsock& operator=(const Winsock&) = delete;
};

// Answers every request on the port with 200 and a small page, and keeps each
// request line ("GET /?nopopup HTTP/1.1").
class HttpRecorder {
 public:
  HttpRecorder();
  ~HttpRecorder();
  HttpRecorder(const HttpRecorder&) = delete;
  HttpRecorder& operator=(const HttpRecorder&) = delete;

  // False when the port could not be taken (another listener holds it).
  bool Listening() const { return listener_ != INVALID_SOCKET; }
  std::vector<std::string> RequestLines() const;
  // True once a GET of `path` has come in, counting only requests after `skip`.
  bool WaitForGet(const std::string& path, std::chrono::milliseconds limit, size_t skip = 0) const;

 private:
  void Serve();
  void Answer(SOCKET connection);

  Winsock winsock_;
  SOCKET listener_ = INVALID_SOCKET;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
  std::thread thread_;
};

// Holds the port without listening, so that a connection to it is refused.
class RefusingPort {
 public:
  RefusingPort();
  ~RefusingPort();
  RefusingPort(const RefusingPort&) = delete;
  RefusingPort& operator=(const RefusingPort&) = delete;
  bool Held() const { return socket_ != INVALID_SOCKET; }

 private:
  Winsock winsock_;
  SOCKET socket_ = INVALID_SOCKET;
};

}  // namespace ostrel::wine
