#include "GuardedHttpServer.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

namespace ostrel::localapp {
namespace {

// What a handler may ask of the connection it runs on; one per connection, on the thread that
// serves it.
struct ConnectionRequests {
  bool closeAfterResponse = false;
};
thread_local ConnectionRequests* t_connection = nullptr;

// How long the server sleeps at most between looks at whether it was stopped, while waiting
// for the next request of a kept-alive connection.
constexpr int kStopCheckMs = 100;
// After a refusal the client may still be sending what was refused. Reading it for a little
// while before closing keeps the kernel from resetting the connection, which could make the
// client lose the answer.
constexpr std::size_t kMaxLingerBytes = std::size_t{1} << 20;
constexpr auto kMaxLinger = std::chrono::seconds(1);

int ToMs(time_t sec, time_t usec) { return static_cast<int>(sec * 1000 + usec / 1000); }

// True when the socket is ready (or in error, which the next call reports).
bool WaitFor(socket_t sock, short events, int timeoutMs) {
  pollfd entry{sock, events, 0};
  int ready = 0;
  do {
    ready = poll(&entry, 1, timeoutMs);
  } while (ready < 0 && errno == EINTR);
  return ready > 0;
}

void AddressOf(socket_t sock, bool remote, std::string& ip, int& port) {
  sockaddr_storage address{};
  socklen_t length = sizeof(address);
  auto* generic = reinterpret_cast<sockaddr*>(&address);
  if ((remote ? getpeername(sock, generic, &length) : getsockname(sock, generic, &length)) != 0) {
    return;
  }
  char host[NI_MAXHOST] = {};
  char service[NI_MAXSERV] = {};
  if (getnameinfo(generic, length, host, sizeof(host), service, sizeof(service),
                  NI_NUMERICHOST | NI_NUMERICSERV) == 0) {
    ip = host;
    port = std::atoi(service);
  }
}

// The connection's socket as the library reads and writes it, with the bytes of each request
// head counted as they are handed out. The library reads heads a byte at a time, so the count
// stops it within a byte of the limit.
class HeadCountingStream final : public httplib::Stream {
 public:
  struct Timeouts {
    int readMs;
    int writeMs;
  };

  HeadCountingStream(socket_t sock, const HeadLimits& limits, Timeouts timeouts)
      : sock_(sock), limits_(limits), timeouts_(timeouts) {}

  // The next bytes begin a request head.
  void StartRequest() {
    inHead_ = true;
    headDeadline_ = std::chrono::steady_clock::now() + limits_.headDeadline;
    headBytes_ = 0;
    lineBytes_ = 0;
    lines_ = 0;
    previous_ = 0;
  }
  [[nodiscard]] bool HeadRefused() const { return refused_; }
  [[nodiscard]] bool HeadTimedOut() const { return timedOut_; }
  [[nodiscard]] bool HasBufferedBytes() const { return next_ < end_; }
  // Writes the library makes after a refused head are dropped: the refusal is answered here.
  ssize_t WriteOwn(const char* data, std::size_t size) { return SendAll(data, size); }

  bool is_readable() const override {
    return HasBufferedBytes() || WaitFor(sock_, POLLIN, timeouts_.readMs);
  }
  bool is_writable() const override { return WaitFor(sock_, POLLOUT, timeouts_.writeMs); }

  ssize_t read(char* out, std::size_t size) override {
    if (refused_) {
      return -1;
    }
    if (!HasBufferedBytes()) {
      if (inHead_ ? !HeadReadable() : !is_readable()) {
        return -1;
      }
      ssize_t got = 0;
      do {
        got = recv(sock_, buffer_, sizeof(buffer_), 0);
      } while (got < 0 && errno == EINTR);
      if (got <= 0) {
        return got;
      }
      next_ = 0;
      end_ = static_cast<std::size_t>(got);
    }
    const std::size_t count = std::min(size, end_ - next_);
    std::memcpy(out, buffer_ + next_, count);
    next_ += count;
    if (inHead_ && !CountHead(out, count)) {
      refused_ = true;
      return -1;
    }
    return static_cast<ssize_t>(count);
  }

  ssize_t write(const char* data, std::size_t size) override {
    if (refused_) {
      return static_cast<ssize_t>(size);
    }
    return SendAll(data, size);
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    AddressOf(sock_, true, ip, port);
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    AddressOf(sock_, false, ip, port);
  }
  socket_t socket() const override { return sock_; }

 private:
  // Readable before both the read timeout and the head's deadline; refused past the deadline.
  bool HeadReadable() {
    // Rounded up: a wait cut short by the rounding would end before the deadline.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(headDeadline_ -
                                                                   std::chrono::steady_clock::now())
                          .count();
    const bool deadlineFirst = left <= timeouts_.readMs;
    const int waitMs =
        static_cast<int>(std::max<long long>(0, std::min<long long>(left, timeouts_.readMs)));
    if (WaitFor(sock_, POLLIN, waitMs)) {
      return true;
    }
    // A wait that the deadline bounded is the deadline's, even when poll()
    // wakes a little early.
    if (deadlineFirst || std::chrono::steady_clock::now() >= headDeadline_) {
      timedOut_ = true;
      refused_ = true;
    }
    return false;
  }

  // Follows the head line by line as the library parses it: lines end with "\n", and a line
  // that is just "\r\n" after the request line ends the head. False once over a limit.
  bool CountHead(const char* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count && inHead_; ++i) {
      const char byte = bytes[i];
      ++headBytes_;
      ++lineBytes_;
      if (byte == '\n') {
        if (lineBytes_ == 2 && previous_ == '\r' && lines_ > 0) {
          inHead_ = false;  // what follows is the body, or the next request
        } else if (++lines_ > limits_.maxHeaderFields + 1) {  // the request line is no field
          return false;
        }
        lineBytes_ = 0;
      }
      previous_ = byte;
      if (headBytes_ > limits_.maxHeadBytes) {
        return false;
      }
    }
    return true;
  }

  ssize_t SendAll(const char* data, std::size_t size) {
    std::size_t sent = 0;
    while (sent < size) {
      if (!is_writable()) {
        return -1;
      }
      const ssize_t put = send(sock_, data + sent, size - sent, MSG_NOSIGNAL);
      if (put < 0 && errno == EINTR) {
        continue;
      }
      if (put <= 0) {
        return -1;
      }
      sent += static_cast<std::size_t>(put);
    }
    return static_cast<ssize_t>(size);
  }

  socket_t sock_;
  HeadLimits limits_;
  Timeouts timeouts_;
  char buffer_[4096] = {};
  std::size_t next_ = 0;
  std::size_t end_ = 0;
  bool inHead_ = false;
  bool refused_ = false;
  bool timedOut_ = false;
  std::chrono::steady_clock::time_point headDeadline_;
  std::size_t headBytes_ = 0;
  std::size_t lineBytes_ = 0;
  std::size_t lines_ = 0;
  char previous_ = 0;
};

// Says no more, then reads and drops what the client still sends, for a short while.
void LingerAndClose(socket_t sock) {
  shutdown(sock, SHUT_WR);
  const auto deadline = std::chrono::steady_clock::now() + kMaxLinger;
  char sink[4096];
  std::size_t drained = 0;
  while (drained < kMaxLingerBytes) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || !WaitFor(sock, POLLIN, static_cast<int>(left.count()))) {
      break;
    }
    const ssize_t got = recv(sock, sink, sizeof(sink), 0);
    if (got <= 0) {
      break;
    }
    drained += static_cast<std::size_t>(got);
  }
  close(sock);
}

}  // namespace

void GuardedHttpServer::CloseConnectionAfterResponse() {
  if (t_connection != nullptr) {
    t_connection->closeAfterResponse = true;
  }
}

// The library's own connection loop, on the counting stream: up to keep_alive_max_count_
// requests, each awaited for keep_alive_timeout_sec_.
bool GuardedHttpServer::process_and_close_socket(socket_t sock) {
  ConnectionRequests requests;
  t_connection = &requests;
  HeadCountingStream stream(
      sock, limits_,
      {ToMs(read_timeout_sec_, read_timeout_usec_), ToMs(write_timeout_sec_, write_timeout_usec_)});
  bool served = false;
  bool refused = false;
  for (std::size_t left = keep_alive_max_count_; left > 0 && svr_sock_ != INVALID_SOCKET; --left) {
    if (!stream.HasBufferedBytes() && !AwaitRequest(sock)) {
      break;
    }
    stream.StartRequest();
    bool closed = false;
    served = process_request(stream, left == 1, closed, nullptr);
    if (stream.HeadTimedOut()) {
      const std::string page = refusalPage_
                                   ? refusalPage_(408, "The request took too long to arrive.")
                                   : std::string("Request timeout\n");
      const std::string response =
          "HTTP/1.1 408 Request Timeout\r\n"
          "Content-Type: text/html; charset=utf-8\r\n"
          "Content-Length: " +
          std::to_string(page.size()) +
          "\r\n"
          "Connection: close\r\n"
          "Cache-Control: no-store\r\n\r\n" +
          page;
      stream.WriteOwn(response.data(), response.size());
      break;
    }
    if (stream.HeadRefused()) {
      const std::string page = refusalPage_
                                   ? refusalPage_(431, "The request's header is too large.")
                                   : std::string("Request header too large\n");
      const std::string response =
          "HTTP/1.1 431 Request Header Fields Too Large\r\n"
          "Content-Type: text/html; charset=utf-8\r\n"
          "Content-Length: " +
          std::to_string(page.size()) +
          "\r\n"
          "Connection: close\r\n"
          "Cache-Control: no-store\r\n"
          "X-Content-Type-Options: nosniff\r\n\r\n" +
          page;
      stream.WriteOwn(response.data(), response.size());
      refused = true;
      break;
    }
    if (requests.closeAfterResponse) {
      refused = true;
      break;
    }
    if (!served || closed) {
      break;
    }
  }
  t_connection = nullptr;
  if (refused) {
    LingerAndClose(sock);
  } else {
    shutdown(sock, SHUT_RDWR);
    close(sock);
  }
  return served;
}

// Waits for the next request of the connection, looking now and then whether the server stops.
bool GuardedHttpServer::AwaitRequest(socket_t sock) const {
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(keep_alive_timeout_sec_);
  while (svr_sock_ != INVALID_SOCKET) {
    if (WaitFor(sock, POLLIN, kStopCheckMs)) {
      return true;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      return false;
    }
  }
  return false;
}

}  // namespace ostrel::localapp
