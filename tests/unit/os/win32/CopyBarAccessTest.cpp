// The copy bar as a screen reader and a keyboard user meet it: the parts with
// no text of their own read with a role, a name, a value and a description,
// as the window answers screen readers; F6 from the page reaches its button,
// Enter and Space press it, and F6, Tab and Escape give the focus back.
#include <gtest/gtest.h>

// The system headers below need it first.
#include <windows.h>

#include <commctrl.h>
#include <oleacc.h>

#include <functional>
#include <string>

#include "os/win32/CopyProgressBar.h"
#include "support/win32/AccessibleRead.h"

namespace {

using ostrel::test_support::ReadAccessible;

constexpr wchar_t kHostClass[] = L"OstrelCopyBarTestHost";
constexpr wchar_t kLine[] = L"Copying long.bin: 1 of 2 files";

bool PumpUntil(const std::function<bool()>& done, DWORD milliseconds = 2000) {
  const DWORD start = ::GetTickCount();
  while (!done()) {
    if (::GetTickCount() - start > milliseconds) return false;
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    ::Sleep(5);
  }
  return true;
}

HWND ChildOfClass(HWND parent, const wchar_t* className) {
  struct Search {
    const wchar_t* className;
    HWND found = nullptr;
  } search{className};
  ::EnumChildWindows(
      parent,
      [](HWND child, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        wchar_t name[64] = {};
        ::GetClassNameW(child, name, 64);
        if (_wcsicmp(name, s->className) != 0) return TRUE;
        s->found = child;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// A window with a page (an edit control standing in for the browser) and the
// copy bar at its foot, showing a copy half done.
class CopyBarTest : public testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = ::DefWindowProcW;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kHostClass;
    ::RegisterClassExW(&windowClass);
    host_ = ::CreateWindowExW(0, kHostClass, L"Copy bar test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40,
                              40, 640, 400, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(host_, nullptr);
    page_ = ::CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 640, 400,
                              host_, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(page_, nullptr);
    bar_.SetHost(host_);
    bar_.ShowProgress(kLine, 0.5);
    PumpUntil([] { return false; }, 50);
    button_ = ChildOfClass(host_, L"Button");
    ASSERT_NE(button_, nullptr);
  }

  void TearDown() override {
    bar_.SetHost(nullptr);
    if (host_ != nullptr) ::DestroyWindow(host_);
  }

  // The key pressed in the window that has the focus, through the loop.
  static void Press(WPARAM key) {
    HWND focus = ::GetFocus();
    ::PostMessageW(focus, WM_KEYDOWN, key, 1);
    ::PostMessageW(focus, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
    PumpUntil([] { return false; }, 100);
  }

  int cancels_ = 0;
  os::win32::CopyProgressBar bar_{[this] { ++cancels_; }};
  HWND host_ = nullptr;
  HWND page_ = nullptr;
  HWND button_ = nullptr;
};

struct Reading {
  const char* part;
  const wchar_t* windowClass;
  long role;
  const char* name;
  const char* value;
  const char* description;
};

TEST_F(CopyBarTest, ItsPartsAreReadWithTheirRolesNamesValueAndDescriptions) {
  const Reading copying[] = {
      {"bar", L"OstrelCopyBar", ROLE_SYSTEM_STATUSBAR, "Copying dropped files", "", ""},
      {"progress", PROGRESS_CLASSW, ROLE_SYSTEM_PROGRESSBAR, "Copy progress", "50%",
       "Copying long.bin: 1 of 2 files"},
      {"button", L"Button", ROLE_SYSTEM_PUSHBUTTON, "Cancel", nullptr,
       "Stops copying; files copied so far stay"},
  };
  for (const Reading& row : copying) {
    const auto read = ReadAccessible(ChildOfClass(host_, row.windowClass));
    ASSERT_TRUE(read.found) << row.part;
    EXPECT_EQ(read.role, row.role) << row.part;
    EXPECT_EQ(read.name, row.name) << row.part;
    if (row.value != nullptr) {
      EXPECT_EQ(read.value, row.value) << row.part;
    }
    if (*row.description != '\0') {
      EXPECT_EQ(read.description, row.description) << row.part;
    }
  }

  // A value follows the bytes; the report's button says what it does now.
  bar_.ShowProgress(kLine, 0.126);
  EXPECT_EQ(ReadAccessible(ChildOfClass(host_, PROGRESS_CLASSW)).value, "13%");
  bar_.ShowReport(L"long.bin was not copied");
  const auto button = ReadAccessible(button_);
  EXPECT_EQ(button.name, "Close");
  EXPECT_EQ(button.description, "Closes this report");
}

struct KeyRound {
  const char* name;
  WPARAM presses;  // the key that presses the button
  WPARAM leaves;   // the key that takes the focus back to the page
};

TEST_F(CopyBarTest, F6ReachesTheButtonTheKeysPressItAndTheFocusGoesBackToThePage) {
  const KeyRound rounds[] = {
      {"Enter, F6", VK_RETURN, VK_F6},
      {"Space, Tab", VK_SPACE, VK_TAB},
      {"Enter, Escape", VK_RETURN, VK_ESCAPE},
  };
  int expectedCancels = 0;
  for (const KeyRound& round : rounds) {
    ::SetFocus(page_);
    ASSERT_EQ(::GetFocus(), page_) << round.name;
    Press(VK_F6);
    ASSERT_EQ(::GetFocus(), button_) << round.name << ": F6 did not reach the button";
    Press(round.presses);
    EXPECT_EQ(cancels_, ++expectedCancels) << round.name << ": the key did not press the button";
    Press(round.leaves);
    EXPECT_EQ(::GetFocus(), page_) << round.name << ": the focus did not come back";
  }
}

TEST_F(CopyBarTest, TheFocusLeavesTheButtonWhenTheBarGoesAndF6ThenBelongsToThePage) {
  ::SetFocus(page_);
  Press(VK_F6);
  ASSERT_EQ(::GetFocus(), button_);
  bar_.Hide();
  EXPECT_EQ(::GetFocus(), page_);
  Press(VK_F6);
  EXPECT_EQ(::GetFocus(), page_);
}

}  // namespace
