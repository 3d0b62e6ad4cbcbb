#include <gtest/gtest.h>

#include <string>

#include "os/InstanceGuard.h"

namespace {

std::string UniqueName(const char* what) {
  static int counter = 0;
  return std::string("OstrelTest ") + what + " " + std::to_string(::GetCurrentProcessId()) + "-" +
         std::to_string(++counter);
}

TEST(GuardTest, MutexReportsWhetherTheNameWasTaken) {
  struct Case {
    const char* what;
    // Takes the name in some way beforehand, or not at all.
    void (*takeName)(const std::string& name);
    bool handle;
    DWORD error;
  };
  const Case cases[] = {
      {"free name", [](const std::string&) {}, true, ERROR_SUCCESS},
      {"name of a held mutex",
       [](const std::string& name) {
         ASSERT_NE(::CreateMutexA(nullptr, TRUE, name.c_str()), nullptr);
       },
       true, ERROR_ALREADY_EXISTS},
      {"name of an object of another kind",
       [](const std::string& name) {
         ASSERT_NE(::CreateEventA(nullptr, TRUE, FALSE, name.c_str()), nullptr);
       },
       false, ERROR_INVALID_HANDLE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = UniqueName("mutex");
    c.takeName(name);
    ::SetLastError(ERROR_ACCESS_DENIED);  // a stale error must not shine through
    const HANDLE handle = os::CreateMutexA(nullptr, TRUE, name.c_str());
    // Whatever runs between the call and the question must not change the answer.
    ::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_EQ(handle != nullptr, c.handle);
    EXPECT_EQ(os::GetLastError(), c.error);
  }
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    className_ = UniqueName("class");
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = ::DefWindowProcA;
    windowClass.hInstance = ::GetModuleHandleA(nullptr);
    windowClass.lpszClassName = className_.c_str();
    ASSERT_NE(::RegisterClassA(&windowClass), 0);
    window_ = ::CreateWindowExA(0, className_.c_str(), kTitle, WS_OVERLAPPEDWINDOW, 0, 0, 200, 100,
                                nullptr, nullptr, windowClass.hInstance, nullptr);
    ASSERT_NE(window_, nullptr);
  }
  void TearDown() override {
    if (window_ != nullptr) ::DestroyWindow(window_);
    ::UnregisterClassA(className_.c_str(), ::GetModuleHandleA(nullptr));
  }

  static constexpr const char* kTitle = "Ostrel Test Window";
  std::string className_;
  HWND window_ = nullptr;
};

TEST_F(WindowTest, FindsAHiddenTopLevelWindowByClassAndTitle) {
  struct Case {
    const char* className;
    const char* title;
    bool found;
  };
  const Case cases[] = {
      {className_.c_str(), kTitle, true},
      {className_.c_str(), nullptr, true},
      {className_.c_str(), "Ostrel", false},
      {"OstrelNoSuchClass", kTitle, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.className) + " / " + (c.title != nullptr ? c.title : "(any)"));
    EXPECT_EQ(os::FindWindowA(c.className, c.title), c.found ? window_ : nullptr);
  }
}

TEST_F(WindowTest, PostedMessageWaitsInTheWindowsQueue) {
  constexpr UINT kMessage = WM_SYSCOMMAND;
  ASSERT_TRUE(os::PostMessageA(window_, kMessage, SC_RESTORE, 0));
  MSG msg{};
  ASSERT_TRUE(::PeekMessageA(&msg, window_, kMessage, kMessage, PM_REMOVE));
  EXPECT_EQ(msg.wParam, static_cast<WPARAM>(SC_RESTORE));
  EXPECT_EQ(msg.lParam, 0);
}

TEST_F(WindowTest, PostToAWindowThatIsGoneFailsWithItsReason) {
  ASSERT_TRUE(::DestroyWindow(window_));
  const HWND gone = window_;
  window_ = nullptr;
  EXPECT_FALSE(os::PostMessageA(gone, WM_SYSCOMMAND, SC_RESTORE, 0));
  ::SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(os::GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

}  // namespace
