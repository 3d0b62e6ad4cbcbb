// Where a page's request for a new window goes, and how many windows one act
// of the user may open. Pure, so that every case is checked without a window.
#pragma once

#include <chrono>
#include <optional>
#include <string_view>

namespace policy {

enum class NewWindowPlace {
  kLauncherWindow,  // a window of the launcher (the local web application)
  kDesktopBrowser,  // the desktop's web browser (another http or https host)
  kRefused,         // nowhere: local files, data, scripts, other schemes
};

// True for an empty address, "about:blank", and addresses of the local web
// application's host and port (its base address followed by nothing or by
// "/", "?" or "#").
bool OpensInLauncherWindow(std::string_view address);

// The launcher's window for OpensInLauncherWindow; the desktop's browser for
// any other address whose scheme is http or https (any capitals); refused for
// the rest.
NewWindowPlace PlaceForNewWindow(std::string_view address);

// One new window per act of the user (a click, a key). A request made without
// one is refused. Of a burst that one act sets off, the first is let through:
// the one the engine marks as the act's first, or, where it marks none, the
// first after a quiet span since the last window let through.
class NewWindowGate {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr Clock::duration kBurstSpan = std::chrono::seconds(1);

  bool Admit(bool byUser, bool firstOfAct, Clock::time_point now);

 private:
  std::optional<Clock::time_point> lastAdmitted_;
};

}  // namespace policy
