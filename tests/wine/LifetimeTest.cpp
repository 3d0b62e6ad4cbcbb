// How the launcher ends: only when its window is closed, with exit code 0, and
// not because the local web application does not answer.
#include "harness/Fixture.h"
#include "harness/Loopback.h"

namespace ostrel::wine {
namespace {

struct CloseRequest {
  const char* name;
  UINT message;
  WPARAM wParam;
};

class CloseTest : public LauncherTest, public ::testing::WithParamInterface<CloseRequest> {};

TEST_P(CloseTest, EndsTheLauncherWithExitCodeZero) {
  HttpRecorder server;
  Launcher launcher;
  HWND window = launcher.WaitForWindow(kWindowLimit);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(PostMessageA(window, GetParam().message, GetParam().wParam, 0));
  const std::optional<DWORD> code = launcher.WaitForExit(kExitLimit);
  ASSERT_TRUE(code.has_value()) << "the launcher is still running";
  EXPECT_EQ(*code, 0u);
}

INSTANTIATE_TEST_SUITE_P(Requests, CloseTest,
                         ::testing::Values(CloseRequest{"WmClose", WM_CLOSE, 0},
                                           CloseRequest{"SysCommandClose", WM_SYSCOMMAND,
                                                        SC_CLOSE}),
                         [](const auto& info) { return std::string(info.param.name); });

using NoServerTest = LauncherTest;

TEST_F(NoServerTest, StartWhileNothingAnswersKeepsTheWindowUntilItIsClosed) {
  RefusingPort port;
  ASSERT_TRUE(port.Held()) << "port 1200 is in use: something may answer on it";
  Launcher launcher;
  HWND window = launcher.WaitForWindow(kWindowLimit);
  ASSERT_NE(window, nullptr);
  // Long enough for several rounds of the recovery cycle.
  EXPECT_FALSE(launcher.WaitForExit(5s).has_value()) << "the launcher ended by itself";
  EXPECT_TRUE(IsWindow(window));
  EXPECT_TRUE(IsZoomed(window));

  ASSERT_TRUE(PostMessageA(window, WM_CLOSE, 0, 0));
  const std::optional<DWORD> code = launcher.WaitForExit(kExitLimit);
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(*code, 0u);
}

}  // namespace
}  // namespace ostrel::wine
