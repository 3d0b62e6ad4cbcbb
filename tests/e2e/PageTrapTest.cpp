// A page cannot hold the user: script dialogs one after another can be
// stopped, the window manager's close ends the launcher whatever the page does,
// and a burst of window requests opens one window and hands the desktop
// nothing it would open with another program.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "harness/LocalAppFixture.h"
#include "support/Wait.h"

namespace ostrel::e2e {
namespace {

namespace fs = std::filesystem;

constexpr auto kPageTimeout = 20s;
// A close may take this long, whatever the page does.
constexpr auto kCloseBound = 2s;

class PageTrapTest : public LocalAppTest {
 protected:
  // A window of the launcher other than `main` and `before`, once one shows.
  std::optional<WindowId> WaitForOtherWindow(const Process& launcher, WindowId main,
                                             WindowId before = 0) {
    std::optional<WindowId> found;
    WaitUntil(
        [&] {
          for (const WindowId window : X().WindowsOfPid(launcher.Pid()))
            if (window != main && window != before) found = window;
          return found.has_value();
        },
        kPageTimeout);
    return found;
  }

  bool PressIn(WindowId target, const std::string& key, unsigned modifiers = kNoModifier) {
    X().Activate(target);
    if (!WaitUntil([&] { return X().StateOf(target).focused; }, 10s)) return false;
    UserInput().Key(key, modifiers);
    return true;
  }
};

// The window manager's close on a page raising alerts for ever, or looping in
// its script, ends the launcher at once.
TEST_F(PageTrapTest, TheWindowManagersCloseEndsTheLauncherWhateverThePageDoes) {
  struct Case {
    const char* page;
    bool dialogs;
  };
  for (const Case c : {Case{"/demo/dialogs/forever", true}, Case{"/demo/dialogs/busy", false}}) {
    SCOPED_TRACE(c.page);
    Process app = StartAppOn(c.page, "");
    Process launcher = XSession().StartLauncher();
    const WindowId window = WaitForLauncherWindow();
    ASSERT_NE(window, 0U);
    ASSERT_TRUE(WaitUntil([&] { return ShownCount(c.page) == 1; }, kPageTimeout)) << Beacons();
    if (c.dialogs) {
      ASSERT_TRUE(WaitForOtherWindow(launcher, window)) << "no alert";
    } else {
      std::this_thread::sleep_for(1500ms);  // the loop has begun
    }
    X().Close(window);
    EXPECT_TRUE(launcher.Wait(kCloseBound).has_value()) << "the launcher did not end";
    launcher.Terminate();
    app.Terminate();
  }
}

// From the third alert in a row on, a check box stops the page's dialogs: the
// rest of its hundred alerts come and go unseen.
TEST_F(PageTrapTest, TheThirdDialogInARowOffersToStopThePagesDialogs) {
  Process app = StartAppOn("/demo/dialogs", "");
  Process launcher = XSession().StartLauncher();
  const WindowId window = WaitForLauncherWindow();
  ASSERT_NE(window, 0U);
  WindowId dialog = 0;
  for (int alert = 1; alert <= 3; ++alert) {
    SCOPED_TRACE("alert " + std::to_string(alert));
    const auto next = WaitForOtherWindow(launcher, window, dialog);
    ASSERT_TRUE(next) << "no alert";
    dialog = *next;
    if (alert == 3) {
      ASSERT_TRUE(PressIn(dialog, "d", kAlt));  // the check box
    }
    ASSERT_TRUE(PressIn(dialog, "o", kAlt));  // OK
  }
  EXPECT_TRUE(WaitUntil([&] { return ShownCount("/demo/dialogs/done") == 1; }, kPageTimeout))
      << "the alerts went on: " << Beacons();
  EXPECT_EQ(X().WindowsOfPid(launcher.Pid()).size(), 1U);
  EXPECT_TRUE(launcher.Running());
}

// One key press asking for 40 windows of the application, a local file, a
// written document and a blank page with more to its address opens one window
// and hands the desktop nothing; the page's request on its load, with no
// gesture, opens none.
TEST_F(PageTrapTest, ABurstOfWindowRequestsOpensOneWindowAndHandsTheDesktopNothing) {
  const fs::path record = RegisterRecorder({"text/plain", "x-scheme-handler/data",
                                            "x-scheme-handler/about", "x-scheme-handler/file",
                                            "x-scheme-handler/http", "x-scheme-handler/https"});
  Process app = StartAppOn("/demo/window-flood", "");
  Process launcher = XSession().StartLauncher();
  const WindowId window = WaitForLauncherWindow();
  ASSERT_NE(window, 0U);
  ASSERT_TRUE(WaitUntil([&] { return ShownCount("/demo/window-flood") == 1; }, kPageTimeout))
      << Beacons();
  ASSERT_TRUE(PressIn(window, "w"));
  ASSERT_TRUE(WaitUntil([&] { return ShownCount("/demo/window-flood/asked") == 1; }, kPageTimeout))
      << Beacons();
  EXPECT_TRUE(WaitUntil([&] { return ShownCount("/demo/close") >= 1; }, kPageTimeout)) << Beacons();
  // Late windows would have come by now.
  std::this_thread::sleep_for(2s);
  EXPECT_EQ(ShownCount("/demo/close"), 1);
  EXPECT_EQ(X().WindowsOfPid(launcher.Pid()).size(), 2U);
  EXPECT_EQ(ReadAll(record), "") << "handed to the desktop";
  EXPECT_TRUE(launcher.Running());
}

}  // namespace
}  // namespace ostrel::e2e
