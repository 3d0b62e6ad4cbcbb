/*
 * Takes the local application's port on the loopback address, either to answer and record HTTP
 * requests or to keep the port silent. HttpRecorder serves connections one after another on its
 * own thread and stores each request line under mutex_, from where the test's thread reads copies.
 * Winsock must be started before any socket is made here.
 */
#include "harness/Loopback.h"

#include <ws2tcpip.h>

#include "OstrelConstants.h"
#include "harness/Wait.h"

namespace ostrel::wine {
namespace {

// The caller owns the returned socket, which is bound but not listening. INVALID_SOCKET means that
// it could not be made or the port could not be had.
SOCKET BoundToLocalAppPort() {
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) return s;
  // Exclusive: on Windows a plain bind may share a port that another socket holds.
  BOOL exclusive = TRUE;
  setsockopt(s, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&exclusive),
             sizeof(exclusive));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<u_short>(ostrel::kLocalAppPort));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
    closesocket(s);
    return INVALID_SOCKET;
  }
  return s;
}

}  // namespace

Winsock::Winsock() {
  WSADATA data;
  WSAStartup(MAKEWORD(2, 2), &data);
}

Winsock::~Winsock() { WSACleanup(); }

HttpRecorder::HttpRecorder() {
  listener_ = BoundToLocalAppPort();
  if (listener_ == INVALID_SOCKET) return;
  if (listen(listener_, 16) != 0) {
    closesocket(listener_);
    listener_ = INVALID_SOCKET;
    return;
  }
  // Started only once the socket listens; after a failure above there is no thread, which is why
  // the destructor asks joinable().
  thread_ = std::thread([this] { Serve(); });
}

HttpRecorder::~HttpRecorder() {
  // The order matters: Serve uses listener_ until it sees stop_, so the socket is closed only
  // after the join.
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  if (listener_ != INVALID_SOCKET) closesocket(listener_);
}

std::vector<std::string> HttpRecorder::RequestLines() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return lines_;
}

bool HttpRecorder::WaitForGet(const std::string& path, std::chrono::milliseconds limit,
                              size_t skip) const {
  // The trailing space makes the path match whole: "GET /a " does not match a request for /ab.
  // With skip at 2, the search begins at the third recorded line.
  const std::string wanted = "GET " + path + " ";
  return WaitUntil(
      [&] {
        const std::vector<std::string> lines = RequestLines();
        for (size_t i = skip; i < lines.size(); ++i)
          if (lines[i].rfind(wanted, 0) == 0) return true;
        return false;
      },
      limit);
}

void HttpRecorder::Serve() {
  while (!stop_) {
    // select overwrites the set, so it is rebuilt each round. The 100 ms limit lets the loop
    // notice stop_ when nobody connects.
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(listener_, &readable);
    timeval tick{0, 100 * 1000};
    if (select(0, &readable, nullptr, nullptr, &tick) <= 0) continue;
    SOCKET connection = accept(listener_, nullptr, nullptr);
    if (connection == INVALID_SOCKET) continue;
    Answer(connection);
    closesocket(connection);
  }
}

void HttpRecorder::Answer(SOCKET connection) {
  // Keeps a client that connects and sends nothing from holding up the only serving thread: recv
  // fails after two seconds and the loop ends.
  DWORD timeoutMs = 2000;
  setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeoutMs),
             sizeof(timeoutMs));
  std::string request;
  char buffer[4096];
  // Searches everything received so far, since the blank line that ends the headers may be split
  // between two reads.
  while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
    const int received = recv(connection, buffer, sizeof(buffer), 0);
    if (received <= 0) break;
    request.append(buffer, static_cast<size_t>(received));
  }
  const size_t lineEnd = request.find("\r\n");
  if (lineEnd == std::string::npos) return;
  {
    // Recorded before the reply goes out, so a client that has its answer is already in the list.
    // The lock is released before the send.
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.push_back(request.substr(0, lineEnd));
  }
  const std::string body = "<html><body>Ostrel</body></html>";
  const std::string response = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                               std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
  send(connection, response.data(), static_cast<int>(response.size()), 0);
  shutdown(connection, SD_SEND);
}

// Without a listen call, connections to the port are refused, while the exclusive bind keeps other
// programs from answering on it.
RefusingPort::RefusingPort() : socket_(BoundToLocalAppPort()) {}

RefusingPort::~RefusingPort() {
  if (socket_ != INVALID_SOCKET) closesocket(socket_);
}

}  // namespace ostrel::wine
