// One launcher per logon: a second start hands over to the first and ends.
#include "harness/Fixture.h"
#include "harness/Wait.h"

namespace ostrel::wine {
namespace {

using GuardTest = LauncherTest;

// Exercises the handover from a second start to the first, with the second process's exit code as
// the sign that it gave way.
TEST_F(GuardTest, SecondStartEndsWithMinusOneAndBringsTheMinimizedWindowBackMaximized) {
  Launcher first;
  HWND window = first.WaitForWindow(kWindowLimit);
  ASSERT_NE(window, nullptr) << "the first launcher showed no window";
  EXPECT_TRUE(WaitUntil([&] { return IsZoomed(window) != FALSE; }, kStateLimit))
      << "the window is not maximized from its first showing";

  // Without this step the window would still be maximized from its first showing, and the check
  // below would pass even if the second start did nothing.
  ShowWindow(window, SW_MINIMIZE);
  ASSERT_TRUE(WaitUntil([&] { return IsIconic(window) != FALSE; }, kStateLimit));

  Launcher second;
  const std::optional<DWORD> code = second.WaitForExit(kExitLimit);
  ASSERT_TRUE(code.has_value()) << "the second launcher did not end";
  EXPECT_EQ(*code, 0xFFFFFFFFu);  // -1

  // Polled, since the end of the second process does not show that the window has already changed
  // state.
  EXPECT_TRUE(WaitUntil([&] { return !IsIconic(window) && IsZoomed(window); }, kStateLimit))
      << "iconic " << IsIconic(window) << ", zoomed " << IsZoomed(window);
  EXPECT_TRUE(WaitUntil([&] { return GetForegroundWindow() == window; }, kStateLimit));
  EXPECT_TRUE(first.Running());
  EXPECT_EQ(MainWindowOf(second.ProcessId()), nullptr);
}

}  // namespace
}  // namespace ostrel::wine
