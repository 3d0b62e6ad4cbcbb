// What lasts from one run to the next, and what a close asks first: cookies the
// server set for ten days come back after a restart while session cookies do
// not, the folders that keep them are the user's alone, and closing the window
// lets a page with unsaved input ask before it goes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>

#include "harness/LocalAppFixture.h"
#include "support/Wait.h"

namespace ostrel::e2e {
namespace {

namespace fs = std::filesystem;

constexpr const char* kHasLasting = "shown /demo/cookies/has/ostrel-lasting";
constexpr const char* kHasSession = "shown /demo/cookies/has/ostrel-session";

mode_t ModeOf(const fs::path& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return 0;
  return info.st_mode & 07777;
}

class SessionDataTest : public LocalAppTest {
 protected:
  // The launcher started on `page`, its window up and the page at `shown` (by
  // default `page` itself) shown.
  Process StartLauncherOn(Process& localApp, const std::string& page, std::string shown = {},
                          const EnvOverrides& env = {}) {
    localApp = StartAppOn(page, "");
    Process launcher = XSession().StartLauncher(env);
    window_ = WaitForLauncherWindow();
    if (shown.empty()) shown = page;
    EXPECT_TRUE(WaitUntil([&] { return ShownCount(shown) > 0; }, 30s))
        << page << " was never shown\n"
        << XSession().LogText(launcher);
    return launcher;
  }

  WindowId window_ = 0;
};

TEST_F(SessionDataTest, ATenDayCookieOutlastsARestartASessionCookieDoesNot) {
  {
    Process localApp;
    Process launcher = StartLauncherOn(localApp, "/demo/cookies/set", "/demo/cookies");
    ASSERT_TRUE(WaitUntil([&] { return BeaconArrived(kHasLasting); }, 20s))
        << "the page was not shown with its cookies";
    EXPECT_TRUE(BeaconArrived(kHasSession)) << "the session cookie was refused";

    const fs::path data = XSession().DataHome() / "ostrel";
    const fs::path cache = XSession().CacheHome() / "ostrel";
    EXPECT_EQ(ModeOf(data), mode_t{0700});
    EXPECT_EQ(ModeOf(cache), mode_t{0700});
    EXPECT_TRUE(fs::exists(data / "cookies.sqlite"));

    X().Close(window_);
    ASSERT_EQ(launcher.Wait(20s), std::optional<int>(0)) << XSession().LogText(launcher);
  }

  // A new run on the page alone, with a new stand-in whose beacons start empty.
  Process localApp;
  Process launcher = StartLauncherOn(localApp, "/demo/cookies");
  EXPECT_TRUE(BeaconArrived(kHasLasting)) << "the ten-day cookie was lost";
  EXPECT_FALSE(BeaconArrived(kHasSession)) << "the session cookie outlasted its session";
}

// Without a place of its own for site data the launcher runs on, keeping
// cookies for this run only, and says so.
TEST_F(SessionDataTest, WithoutADataFolderCookiesLastForTheRunOnly) {
  const fs::path blocker = XSession().TempDir() / "not-a-folder";
  std::ofstream(blocker).put('x');
  Process localApp;
  Process launcher = StartLauncherOn(localApp, "/demo/cookies/set", "/demo/cookies",
                                     {{"XDG_DATA_HOME", (blocker / "data").string()}});
  EXPECT_TRUE(WaitUntil([&] { return BeaconArrived(kHasLasting); }, 20s));
  EXPECT_TRUE(BeaconArrived(kHasSession));
  EXPECT_TRUE(launcher.Running());
  EXPECT_NE(XSession().LogText(launcher).find("cookies and site data last only until"),
            std::string::npos)
      << XSession().LogText(launcher);
}

// The launcher's answers to a close: gone at once with 0 when the page does not
// ask; when it asks, still there after "stay", gone with 0 after "leave".
class ClosingTest : public SessionDataTest {
 protected:
  // A leave-page question: a top-level window of its own, or drawn over the
  // page inside the launcher's window.
  bool QuestionShown(const std::vector<WindowId>& windowsBefore, const Image& pageBefore) {
    if (!X().IsMappedViewable(window_)) return false;
    for (const WindowId window : X().ClientWindows())
      if (std::find(windowsBefore.begin(), windowsBefore.end(), window) == windowsBefore.end())
        return true;
    return X().Capture(window_).FractionDifferent(pageBefore, 8) > 0.01;
  }

  // Closes the launcher's window and waits for the question; false without one.
  bool CloseAndAwaitQuestion() {
    const std::vector<WindowId> windows = X().ClientWindows();
    const Image page = X().Capture(window_);
    X().Close(window_);
    return WaitUntil([&] { return QuestionShown(windows, page); }, 10s);
  }

  // The leave-page demo with `text` typed into its field.
  Process StartWithTypedText(Process& localApp, const std::string& text) {
    Process launcher = StartLauncherOn(localApp, "/demo/leave-page");
    X().Activate(window_);
    std::this_thread::sleep_for(500ms);
    UserInput().Type(text);
    const std::string typed = "shown /demo/leave-page/typed/" + std::to_string(text.size());
    EXPECT_TRUE(WaitUntil([&] { return BeaconArrived(typed); }, 10s)) << "the typing was lost";
    // The picture before the close must be the page's, not one with a caret blinking.
    std::this_thread::sleep_for(1500ms);
    return launcher;
  }
};

TEST_F(ClosingTest, APageWithoutUnsavedInputClosesAtOnce) {
  for (const char* page : {"/demo/leave-page", "/demo/form"}) {
    SCOPED_TRACE(page);
    Process localApp;
    Process launcher = StartLauncherOn(localApp, page);
    X().Close(window_);
    EXPECT_EQ(launcher.Wait(10s), std::optional<int>(0)) << XSession().LogText(launcher);
  }
}

TEST_F(ClosingTest, APageWithUnsavedInputAsksAndTheUserChooses) {
  Process localApp;
  Process launcher = StartWithTypedText(localApp, "draft");

  ASSERT_TRUE(CloseAndAwaitQuestion()) << "closing did not ask";
  UserInput().Key("Escape");  // stay
  std::this_thread::sleep_for(2s);
  EXPECT_TRUE(launcher.Running()) << "the launcher went although the user chose to stay";
  EXPECT_TRUE(X().IsMappedViewable(window_));

  // The question again, and this time the page is left.
  std::this_thread::sleep_for(1500ms);
  ASSERT_TRUE(CloseAndAwaitQuestion()) << "the second close did not ask";
  UserInput().Key("Return");  // leave, the question's default
  EXPECT_EQ(launcher.Wait(10s), std::optional<int>(0)) << XSession().LogText(launcher);
}

}  // namespace
}  // namespace ostrel::e2e
