// The launcher's window on a real desktop: maximized from its first showing, not
// resizable, one copy per user, closing ends it. (WindowManagerTest runs the
// window's rules under each common window manager.)
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "harness/Fixture.h"
#include "support/Http.h"
#include "support/TempFolder.h"
#include "support/Wait.h"

namespace ostrel::e2e {
namespace {

class MainWindowTest : public LauncherTest {
 protected:
  WindowId StartAndWaitForWindow(Process& launcher) {
    launcher = XSession().StartLauncher();
    const auto window = X().WaitForWindow(Session::LauncherTitle(), 20s);
    if (!window) ADD_FAILURE() << "no window titled " << Session::LauncherTitle();
    return window.value_or(0);
  }
  bool Maximized(WindowId window) { return X().StateOf(window).Maximized(); }
  // Maximized as the user sees it: flagged so, and the frame over the whole
  // work area.
  bool MaximizedOverWorkArea(WindowId window) {
    const auto frame = X().FrameGeometry(window);
    const Rect area = X().WorkArea().value_or(X().Screen());
    return Maximized(window) && frame && frame->x <= area.x && frame->y <= area.y &&
           frame->x + frame->width >= area.x + area.width &&
           frame->y + frame->height >= area.y + area.height;
  }
  bool FirstPaintArrived() {
    const HttpResponse beacons = HttpGet(Session::LauncherPort(), "/api/beacons");
    return beacons.status == 200 && beacons.body.find("\"first-paint\":[]") == std::string::npos &&
           beacons.body.find("first-paint") != std::string::npos;
  }
};

TEST_F(MainWindowTest, OpensMaximizedNotResizableWithTheStartPage) {
  Process app = XSession().StartLocalApp();
  Process launcher;
  const WindowId window = StartAndWaitForWindow(launcher);
  ASSERT_NE(window, 0U);

  EXPECT_TRUE(WaitUntil([&] { return Maximized(window); }, 10s)) << "not maximized";
  EXPECT_TRUE(WaitUntil([&] { return FirstPaintArrived(); }, 20s)) << "start page never painted";

  const AllowedActions actions = X().AllowedActionsOf(window);
  EXPECT_TRUE(actions.Maximize());
  EXPECT_TRUE(actions.minimize);
  EXPECT_TRUE(actions.move);
  EXPECT_TRUE(actions.close);

  // A request to bring the window back to normal size undoes itself (so quickly
  // that the normal state may never be seen from outside).
  X().Unmaximize(window);
  X().Sync();
  EXPECT_TRUE(WaitUntil([&] { return Maximized(window); }, 5s)) << "restore was not undone";

  // Resizing through the window manager, as a pager asks and as the user drags
  // with the window manager's resize gesture, leaves it maximized over the
  // whole work area.
  const Rect area = X().WorkArea().value_or(X().Screen());
  X().MoveResize(window, {area.x + 50, area.y + 50, area.width / 2, area.height / 2});
  const ResizeGesture gesture = ResizeGestureOf(XSession().WindowManagerInUse());
  const Point from{area.x + area.width * 3 / 4, area.y + area.height * 3 / 4};
  UserInput().KeyDown(Input::Keysym(gesture.modifierKey));
  UserInput().Drag(from, {from.x - 200, from.y - 200}, 10, 10ms,
                   static_cast<Button>(gesture.button));
  UserInput().KeyUp(Input::Keysym(gesture.modifierKey));
  X().Sync();
  EXPECT_TRUE(WaitUntil([&] { return MaximizedOverWorkArea(window); }, 5s))
      << "resized: " << testing::PrintToString(X().StateNames(window));

  // Closing through the window manager ends the launcher with 0.
  X().Close(window);
  EXPECT_EQ(launcher.Wait(10s), std::optional<int>(0));
}

TEST_F(MainWindowTest, SecondStartBringsBackTheMinimizedWindowAndEndsWith255) {
  Process app = XSession().StartLocalApp();
  Process launcher;
  const WindowId window = StartAndWaitForWindow(launcher);
  ASSERT_NE(window, 0U);
  ASSERT_TRUE(WaitUntil([&] { return Maximized(window); }, 10s));

  // A request the window manager drops while it still settles the maximizing is
  // asked again; the state, not the time, says when the window is minimized.
  bool minimized = false;
  for (int attempt = 0; attempt < 3 && !minimized; ++attempt) {
    X().Iconify(window);
    minimized = WaitUntil([&] { return X().StateOf(window).hidden; }, 5s);
  }
  ASSERT_TRUE(minimized) << "not minimized";

  Process second = XSession().StartLauncher();
  EXPECT_EQ(second.Wait(2s), std::optional<int>(255));

  EXPECT_TRUE(WaitUntil(
      [&] {
        const WindowState state = X().StateOf(window);
        return !state.hidden && state.Maximized() && X().ActiveWindow() == window;
      },
      5s))
      << "the first window did not come back maximized and in front";
  EXPECT_EQ(X().CountWindows(Session::LauncherTitle()), 1);
  EXPECT_TRUE(launcher.Running());
}

TEST_F(MainWindowTest, TwentyStartsAtOnceLeaveOneWindow) {
  Process app = XSession().StartLocalApp();
  std::vector<Process> launchers;
  launchers.reserve(20);
  for (int i = 0; i < 20; ++i) launchers.push_back(XSession().StartLauncher());

  int handedOver = 0;
  int stillRunning = 0;
  for (Process& launcher : launchers) {
    const std::optional<int> status = launcher.Wait(15s);
    if (status == 255) ++handedOver;
    if (!status) ++stillRunning;
  }
  EXPECT_EQ(handedOver, 19);
  EXPECT_EQ(stillRunning, 1);
  ASSERT_TRUE(X().WaitForWindow(Session::LauncherTitle(), 20s).has_value());
  // Let any late window show up before counting.
  EXPECT_FALSE(WaitUntil([&] { return X().CountWindows(Session::LauncherTitle()) > 1; }, 1s));
  EXPECT_EQ(X().CountWindows(Session::LauncherTitle()), 1);
}

TEST_F(MainWindowTest, WithoutItsEngineSaysSoAndEndsWithAnError) {
  // The launcher without the engine module beside it or in an installation
  // around it: a broken installation.
  const test_support::TempFolder folder("ostrel-no-engine");
  const std::filesystem::path copy = folder.Path() / "ostrel";
  std::filesystem::copy_file(Session::LauncherPath(), copy);
  Process launcher = XSession().Start({copy.string()});

  std::optional<WindowId> dialog;
  const auto isDialog = [&](WindowId window) {
    const auto types = X().WindowTypes(window);
    return std::find(types.begin(), types.end(), "_NET_WM_WINDOW_TYPE_DIALOG") != types.end();
  };
  ASSERT_TRUE(WaitUntil(
      [&] {
        for (const WindowId window : X().WindowsOfPid(launcher.Pid()))
          if (X().IsMappedViewable(window) && isDialog(window)) dialog = window;
        return dialog.has_value();
      },
      20s))
      << "no message on the desktop";
  EXPECT_EQ(X().Title(*dialog), "Ostrel");

  X().Close(*dialog);
  EXPECT_EQ(launcher.Wait(10s), std::optional<int>(1));
  EXPECT_NE(XSession().LogText(launcher).find("the browser engine cannot be loaded"),
            std::string::npos)
      << XSession().LogText(launcher);
}

}  // namespace
}  // namespace ostrel::e2e
