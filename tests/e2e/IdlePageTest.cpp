// A page left alone: once the start page shows, the launcher's process and the
// engine's web process leave each other alone, as they do in a bare engine's
// window. The engine checks a web process none of whose pages it counts as in
// view for responsiveness 20 s, 60 s, 140 s ... after that process started;
// the launcher's page is in view, so no such check may come.
#include <sys/types.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>

#include "harness/Fixture.h"
#include "support/Http.h"
#include "support/Wait.h"

namespace ostrel::e2e {
namespace {

// The engine's threads that take in the messages of its other processes.
constexpr const char* kMessageThreadName = "ReceiveQueue";

// Past the load's own messages (its completion, the page's first frames).
constexpr auto kSettleAfterPaint = 3s;
// Past the engine's first check, 20 s after the web process started, which
// comes before the page's first paint.
constexpr auto kWatchUntilAfterPaint = 25s;

// How often the message threads of process `pid` have gone to sleep and woken,
// all of them together, those that came and went included while they lived.
long MessageThreadWakeups(pid_t pid) {
  namespace fs = std::filesystem;
  long total = 0;
  std::error_code error;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    std::string name;
    std::getline(std::ifstream(task.path() / "comm"), name);
    if (name != kMessageThreadName) continue;
    std::ifstream status(task.path() / "status");
    for (std::string line; std::getline(status, line);) {
      constexpr std::string_view kKey = "voluntary_ctxt_switches:";
      if (line.rfind(kKey, 0) == 0) total += std::stol(line.substr(kKey.size()));
    }
  }
  return total;
}

class IdlePageTest : public LauncherTest {
 protected:
  static bool FirstPaintArrived() {
    const HttpResponse beacons = HttpGet(Session::LauncherPort(), "/api/beacons");
    return beacons.status == 200 && beacons.body.find("\"first-paint\":[") != std::string::npos &&
           beacons.body.find("\"first-paint\":[]") == std::string::npos;
  }
};

TEST_F(IdlePageTest, TheShownPagesProcessIsNotCheckedOnWhileThePageIdles) {
  Process app = XSession().StartLocalApp();
  Process launcher = XSession().StartLauncher();
  ASSERT_TRUE(X().WaitForWindow(Session::LauncherTitle(), 60s).has_value())
      << XSession().LogText(launcher);
  ASSERT_TRUE(WaitUntil([] { return FirstPaintArrived(); }, 60s))
      << "the start page was never painted\n"
      << XSession().LogText(launcher);
  const auto painted = std::chrono::steady_clock::now();
  std::this_thread::sleep_until(painted + kSettleAfterPaint);
  const long before = MessageThreadWakeups(launcher.Pid());
  std::this_thread::sleep_until(painted + kWatchUntilAfterPaint);
  const long after = MessageThreadWakeups(launcher.Pid());
  // One is a stray; a check and its answer wake the launcher's side three times.
  EXPECT_LE(after - before, 1)
      << "the launcher's process exchanged messages with the engine's while the page idled: "
         "a check of a web process whose page the engine counts as out of sight";
}

}  // namespace
}  // namespace ostrel::e2e
