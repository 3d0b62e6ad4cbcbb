// The window's rules under each common X11 window manager, one row each, all
// through the same checks: maximized from its first showing, a request to
// restore it and the window manager's own resizing undone, the hand-over
// bringing the minimized window back maximized and in front, closing ending
// with 0. Each row prints what it measured (spawn to maximized, the undoing,
// the hand-over's restore).
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <sstream>
#include <thread>

#include "harness/Fixture.h"
#include "support/Wait.h"
#include "support/x11/FrameWatcher.h"

namespace ostrel::e2e {
namespace {

bool Contains(const Rect& outer, const Rect& inner) {
  return outer.x <= inner.x && outer.y <= inner.y &&
         outer.x + outer.width >= inner.x + inner.width &&
         outer.y + outer.height >= inner.y + inner.height;
}

std::string Describe(const std::optional<Rect>& rect) {
  if (!rect) return "none";
  std::ostringstream text;
  text << rect->width << "x" << rect->height << "+" << rect->x << "+" << rect->y;
  return text.str();
}

long long MillisSince(Clock::time_point start) {
  return std::chrono::duration_cast<Millis>(Clock::now() - start).count();
}

class WindowManagerTest : public LauncherTest, public ::testing::WithParamInterface<WindowManager> {
 protected:
  SessionOptions OptionsForSession() const override {
    SessionOptions options;
    options.windowManager = GetParam();
    options.width = 1280;
    options.height = 1024;
    return options;
  }

  void TearDown() override {
    watcher_.reset();  // before its X server goes
    LauncherTest::TearDown();
  }

  Rect WorkArea() { return X().WorkArea().value_or(X().Screen()); }

  std::optional<Rect> Frame(WindowId window) {
    const auto frame = watcher_->FrameOf(window);
    return frame ? X().Geometry(*frame) : std::nullopt;
  }

  // Maximized as a user sees it: flagged so, shown, and its frame over the
  // whole work area.
  bool MaximizedAndCovering(WindowId window) {
    const WindowState state = X().StateOf(window);
    if (!state.Maximized() || state.hidden || !X().IsMappedViewable(window)) return false;
    const auto frame = Frame(window);
    return frame && Contains(*frame, WorkArea());
  }

  // Waits until the window is back maximized; the time it took, or -1.
  long long UntilMaximized(WindowId window, Clock::time_point since) {
    if (!WaitUntil([&] { return MaximizedAndCovering(window); }, 10s, 5ms)) return -1;
    return MillisSince(since);
  }

  // Whether the window manager carried out a request made after the watcher's
  // mark: the window left the maximized state, or its frame was seen short of
  // the work area. Only then does its coming back say anything.
  bool CarriedOut(WindowId window) {
    return WaitUntil([&] { return !X().StateOf(window).Maximized() || ShrankSinceMark(window); },
                     2s, 5ms);
  }

  std::string Where(WindowId window) {
    return "state " + testing::PrintToString(X().StateNames(window)) + ", frame " +
           Describe(Frame(window)) + ", work area " + Describe(WorkArea());
  }

  // Whether the window manager changed the frame to a size short of the work
  // area since the watcher's mark: proof that a request was carried out
  // before it was undone.
  bool ShrankSinceMark(WindowId window) {
    for (const Rect& frame : watcher_->FramesSinceMark(window)) {
      if (!Contains(frame, WorkArea())) return true;
    }
    return false;
  }

  // The smallest frame (by area) the window manager gave the window since the
  // watcher's mark. The watcher records every size the X server reports, as
  // it happens (finer than looking every 10 ms), so a frame shown for a few
  // milliseconds is not missed.
  std::optional<Rect> SmallestSinceMark(WindowId window) {
    std::optional<Rect> smallest;
    for (const Rect& frame : watcher_->FramesSinceMark(window)) {
      if (frame.width <= 1 && frame.height <= 1) continue;  // not yet placed
      if (!smallest || static_cast<long long>(frame.width) * frame.height <
                           static_cast<long long>(smallest->width) * smallest->height)
        smallest = frame;
    }
    return smallest;
  }
  void ExpectNoSmallFrame(WindowId window, const std::string& during) {
    const Rect area = WorkArea();
    const auto smallest = SmallestSinceMark(window);
    std::cout << "[measured] " << GetParam() << " smallest-frame-" << during << " "
              << Describe(smallest) << " (work area " << Describe(area) << ")\n";
    // KWin restores a window to the size it had before it was maximized,
    // whatever its minimum size: told, not checked. (A normal size at the work
    // area's does not help: KWin then restores to two thirds of the work area.)
    if (GetParam() == WindowManager::kKWin && during != "hand-over") {
      std::cout << "[note] kwin restores below the window's minimum size\n";
      return;
    }
    // Within a pixel: the window's minimum stays that much under its maximized
    // size, as mutter refuses to maximize a window whose minimum is that size,
    // and a window manager drawing no borders (KWin) restores it to its minimum.
    constexpr int kSlack = 1;
    for (const Rect& frame : watcher_->FramesSinceMark(window)) {
      if (frame.width <= 1 && frame.height <= 1) continue;  // not yet placed
      if (frame.width >= area.width - kSlack && frame.height >= area.height - kSlack) continue;
      ADD_FAILURE() << "during " << during << " a frame of " << Describe(frame)
                    << " was shown, work area " << Describe(area)
                    << "; seen: " << watcher_->History(window, true);
      break;
    }
  }

  // Whether `window`'s frame lies above `other`'s in the X server's stacking.
  bool Above(WindowId window, WindowId other) {
    const auto top = watcher_->FrameOf(window);
    const auto below = watcher_->FrameOf(other);
    if (!top || !below) return false;
    const auto order = X().ChildrenOfRoot();
    const auto at = [&](WindowId id) { return std::find(order.begin(), order.end(), id); };
    return at(*top) != order.end() && at(*below) != order.end() && at(*top) > at(*below);
  }

  void Measured(const std::string& what, long long millis) {
    RecordProperty(what, std::to_string(millis));
    std::cout << "[measured] " << GetParam() << " " << what << " " << millis << " ms\n";
  }

  std::unique_ptr<FrameWatcher> watcher_;
};

TEST_P(WindowManagerTest, WindowRulesHold) {
  Process app = XSession().StartLocalApp();
  watcher_ = std::make_unique<FrameWatcher>(XSession().DisplayName());
  const WindowManager manager = GetParam();

  // Maximized from the first showing: by state and size, and the frame the
  // window manager first mapped already covered the work area.
  const auto spawned = Clock::now();
  Process launcher = XSession().StartLauncher();
  const auto found = X().WaitForWindow(Session::LauncherTitle(), 30s);
  ASSERT_TRUE(found.has_value()) << "no window titled " << Session::LauncherTitle();
  const WindowId window = *found;
  const long long toMaximized = UntilMaximized(window, spawned);
  ASSERT_GE(toMaximized, 0) << "not maximized: " << Where(window);
  Measured("spawn-to-maximized", toMaximized);
  // The frame the window was first shown in covered the work area already.
  if (MapsFrameBeforePlacing(manager)) {
    std::cout << "[note] " << manager << ": the first showing cannot be told from X events\n";
  } else {
    const auto firstShown = watcher_->FirstShownFrame(window);
    ASSERT_TRUE(firstShown.has_value())
        << "the window's first showing was not seen: " << watcher_->History(window);
    EXPECT_TRUE(Contains(*firstShown, WorkArea()))
        << "first shown at " << Describe(firstShown) << ", work area " << Describe(WorkArea())
        << "; seen: " << watcher_->History(window);
  }

  // A request to restore it to normal size undoes itself. It comes a moment
  // after the window showed maximized, as a user's would: the window learns
  // the size its decorations leave it only from the window manager's maximize.
  std::this_thread::sleep_for(300ms);
  // (A request the window manager drops while it settles is asked again.)
  auto asked = Clock::now();
  bool restored = false;
  for (int attempt = 0; attempt < 3 && !restored; ++attempt) {
    watcher_->Mark();
    asked = Clock::now();
    X().Unmaximize(window);
    restored = CarriedOut(window);
  }
  const long long unmaximizeUndone = UntilMaximized(window, asked);
  EXPECT_GE(unmaximizeUndone, 0) << "restore not undone: " << Where(window);
  if (restored)
    Measured("unmaximize-undone", unmaximizeUndone);
  else
    std::cout << "[note] " << manager << ": the restore was never seen carried out\n";
  ExpectNoSmallFrame(window, "unmaximize");

  // A double-click on the title bar, the window manager's own restore: no
  // smaller frame either, and the window back maximized.
  const auto client = X().Geometry(window);
  const auto frameNow = Frame(window);
  ASSERT_TRUE(client.has_value() && frameNow.has_value());
  if (client->y - frameNow->y < 4) {
    std::cout << "[note] " << manager << ": no title bar on the maximized window\n";
  } else {
    watcher_->Mark();
    asked = Clock::now();
    UserInput().DoubleClick({frameNow->x + frameNow->width / 2, (frameNow->y + client->y) / 2});
    X().Sync();
    const bool toggled = CarriedOut(window);
    const long long doubleClickUndone = UntilMaximized(window, asked);
    EXPECT_GE(doubleClickUndone, 0) << "title-bar restore not undone: " << Where(window);
    if (toggled)
      Measured("titlebar-restore-undone", doubleClickUndone);
    else
      std::cout << "[note] " << manager
                << ": the title-bar double-click was not seen carried out\n";
    ExpectNoSmallFrame(window, "titlebar-double-click");
  }

  // The window manager's own resizing: a request from a pager, then the
  // window manager's mouse gesture for resizing. (None of the five carries
  // out a pager's request, nor a program's configure request, on a maximized
  // window; the row notes it when one does not.)
  const Rect area = WorkArea();
  watcher_->Mark();
  asked = Clock::now();
  X().MoveResize(window, {area.x + 100, area.y + 100, area.width * 3 / 4, area.height * 3 / 4});
  const bool moveResized = CarriedOut(window);
  const long long moveResizeUndone = UntilMaximized(window, asked);
  EXPECT_GE(moveResizeUndone, 0) << "move-resize not undone: " << Where(window);
  if (moveResized)
    Measured("moveresize-undone", moveResizeUndone);
  else
    std::cout << "[note] " << manager << " ignores _NET_MOVERESIZE_WINDOW on a maximized window\n";

  // The gesture twice: quick, and held still half-way for longer than the
  // window keeps asking a window manager that ignores it (which it does
  // while its resize holds the pointer): let go, the window is back maximized.
  const ResizeGesture gesture = ResizeGestureOf(manager);
  struct Hold {
    const char* name;
    Millis still;
  };
  for (const Hold hold : {Hold{"drag", 0ms}, Hold{"held-drag", 2500ms}}) {
    if (gesture.button == 0) break;
    const auto frame = Frame(window);
    ASSERT_TRUE(frame.has_value());
    const Point from{frame->x + frame->width * 3 / 4, frame->y + frame->height * 3 / 4};
    const Point halfWay{from.x - frame->width / 8, from.y - frame->height / 8};
    const Point to{from.x - frame->width / 4, from.y - frame->height / 4};
    const auto button = static_cast<Button>(gesture.button);
    watcher_->Mark();
    UserInput().MoveTo(from);
    UserInput().KeyDown(Input::Keysym(gesture.modifierKey));
    if (hold.still == 0ms) {
      UserInput().Drag(from, to, 20, 15ms, button);
    } else {
      UserInput().Press(button);
      for (int step = 1; step <= 10; ++step) {
        std::this_thread::sleep_for(15ms);
        UserInput().MoveTo(
            {from.x + (halfWay.x - from.x) * step / 10, from.y + (halfWay.y - from.y) * step / 10});
      }
      std::this_thread::sleep_for(hold.still);
      for (int step = 1; step <= 10; ++step) {
        std::this_thread::sleep_for(15ms);
        UserInput().MoveTo({halfWay.x + (to.x - halfWay.x) * step / 10,
                            halfWay.y + (to.y - halfWay.y) * step / 10});
      }
      std::this_thread::sleep_for(15ms);
      UserInput().Release(button);
    }
    const auto lastMotion = Clock::now();
    UserInput().KeyUp(Input::Keysym(gesture.modifierKey));
    X().Sync();
    const bool dragged = CarriedOut(window);
    const long long dragUndone = UntilMaximized(window, lastMotion);
    EXPECT_GE(dragUndone, 0) << hold.name << " gesture not undone: " << Where(window)
                             << "; seen: " << watcher_->History(window, true);
    if (dragged)
      Measured(std::string(hold.name) + "-undone", dragUndone);
    else
      std::cout << "[note] " << manager << " does not resize a maximized window on its gesture\n";
  }

  // Minimized, with another program's window in front, then a second start
  // from a desktop's menu (with a startup id that holds the time of the
  // click): 255, and the first window back maximized, active and in front,
  // presented with that start's id and user time.
  bool minimized = false;
  for (int attempt = 0; attempt < 3 && !minimized; ++attempt) {
    X().Iconify(window);
    minimized = WaitUntil([&] { return X().StateOf(window).hidden; }, 5s);
  }
  ASSERT_TRUE(minimized) << "not minimized: " << Where(window);
  const WindowId other = X().CreateWindow("Another program", {200, 200, 400, 300});
  X().Activate(other);
  if (!WaitUntil([&] { return X().ActiveWindow() == other; }, 10s))
    std::cout << "[note] " << manager << ": another window did not take the focus\n";
  const unsigned long clickTime = X().ServerTime();
  const std::string startupId = "ostrel-e2e-" + std::to_string(clickTime);
  watcher_->Mark();
  const auto secondSpawned = Clock::now();
  Process second = XSession().StartLauncher(
      {{"DESKTOP_STARTUP_ID", startupId + "_TIME" + std::to_string(clickTime)}});
  EXPECT_EQ(second.Wait(10s), std::optional<int>(255));
  const bool back = WaitUntil(
      [&] {
        return MaximizedAndCovering(window) && X().ActiveWindow() == window && Above(window, other);
      },
      10s, 5ms);
  EXPECT_TRUE(back) << "not back maximized, active and in front: " << Where(window) << ", active "
                    << X().ActiveWindow().value_or(0) << " (the window is " << window
                    << "), in front " << Above(window, other);
  if (back) Measured("second-start-restore", MillisSince(secondSpawned));
  // The window takes the start's id when the hand-over reaches it, which may
  // come after it shows in front: a window manager that kept the focus from
  // the other program's window (xfwm4, now and then) leaves it there.
  const std::optional<std::string> handedId = startupId + "_TIME" + std::to_string(clickTime);
  WaitUntil([&] { return X().Utf8Property(window, "_NET_STARTUP_ID") == handedId; }, 5s, 5ms);
  EXPECT_EQ(X().Utf8Property(window, "_NET_STARTUP_ID"), handedId);
  EXPECT_EQ(X().UserTime(window), std::optional<unsigned long>(clickTime))
      << "_NET_WM_USER_TIME on the window: "
      << testing::PrintToString(X().Cardinals(window, "_NET_WM_USER_TIME"));
  // It came back at its maximized size all the way: no window manager
  // restores it through a frame short of the work area.
  ExpectNoSmallFrame(window, "hand-over");
  X().DestroyWindow(other);
  EXPECT_EQ(X().CountWindows(Session::LauncherTitle()), 1);

  X().Close(window);
  EXPECT_EQ(launcher.Wait(10s), std::optional<int>(0));
}

INSTANTIATE_TEST_SUITE_P(X11, WindowManagerTest,
                         ::testing::Values(WindowManager::kIceWm, WindowManager::kOpenbox,
                                           WindowManager::kXfwm4, WindowManager::kMutter,
                                           WindowManager::kKWin),
                         [](const auto& info) { return NameOf(info.param); });

}  // namespace
}  // namespace ostrel::e2e
