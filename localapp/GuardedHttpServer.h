#pragma once

#include <httplib.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <utility>

namespace ostrel::localapp {

// Limits on what a client may make the server hold before any handler runs. Browsers send heads
// of a few KiB; cookies of other applications on this host can add some.
struct HeadLimits {
  std::size_t maxHeadBytes = std::size_t{64} << 10;  // request line and header lines together
  std::size_t maxHeaderFields = 100;
  // For the whole head, from its first byte: the library's read timeout counts per read, so a
  // client sending a line now and then would hold a serving thread for as long as it likes.
  std::chrono::milliseconds headDeadline{5000};
};

// The library's server with its connections served by a loop of our own, because the library
// (Debian's build, compiled with its defaults) reads a request line or a header line whole,
// however long, and any number of header lines, before it looks at their size. Here every
// byte of a request head is counted as the library reads it; a head over the limits ends the
// connection with 431, and one not complete within its deadline with 408. Handlers may also ask for
// the connection to end after their answer, for a request whose body they refused unread.
class GuardedHttpServer : public httplib::Server {
 public:
  // Renders the page of a refusal the library never sees (431).
  using RefusalPage = std::function<std::string(int status, const std::string& message)>;

  explicit GuardedHttpServer(HeadLimits limits = {}) : limits_(limits) {}

  void SetRefusalPage(RefusalPage page) { refusalPage_ = std::move(page); }

  // From a handler: answer this request, then close the connection instead of reading the
  // next request from it (whatever is left of this one's body would be taken for one).
  static void CloseConnectionAfterResponse();

 private:
  bool process_and_close_socket(socket_t sock) override;
  [[nodiscard]] bool AwaitRequest(socket_t sock) const;

  HeadLimits limits_;
  RefusalPage refusalPage_;
};

}  // namespace ostrel::localapp
