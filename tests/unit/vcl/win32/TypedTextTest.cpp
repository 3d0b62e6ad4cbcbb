// Typed text of every script through the application's own loop: characters
// outside the system's code page (1252 here) reach a control as they were
// typed, after the OnMessage hooks saw them just as intact. The loop runs once
// per process, so this has a process of its own (see CMakeLists.txt).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Win32Test.h"
#include "vcl/AppEvnts.h"
#include "vcl/Backend.h"

namespace vcl::win32::test {
namespace {

TEST(TypedTextTest, CharactersOfEveryScriptReachTheControlIntact) {
  Application->Initialize();
  RecordingForm* form = nullptr;
  Application->CreateForm(form);
  ASSERT_NE(form, nullptr);
  // A control of the system's, as the page's own windows are: wide.
  HWND edit = ::CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE, 0, 0, 300, 30,
                                form->Handle(), nullptr, ::GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(edit, nullptr);
  ASSERT_TRUE(::IsWindowUnicode(edit));
  TApplicationEvents events(nullptr);
  std::wstring hooked;
  events.OnMessage = [&](TMsg& msg, bool&) {
    if (msg.hwnd == edit && msg.message == WM_CHAR)
      hooked.push_back(static_cast<wchar_t>(msg.wParam));
  };
  // é (in code page 1252), Ж, 文, and 😀 as its two surrogates, as the
  // keyboard's input delivers them one unit at a time.
  const std::wstring typed = L"\u00e9\u0416\u6587\U0001F600";
  for (wchar_t unit : typed) ::PostMessageW(edit, WM_CHAR, unit, 1);
  ::PostMessageW(form->Handle(), WM_CLOSE, 0, 0);

  Application->Run();

  wchar_t text[32] = {};
  ::GetWindowTextW(edit, text, 32);
  EXPECT_EQ(std::wstring(text), typed);
  EXPECT_EQ(hooked, typed);
  vcl::FinalizeApplication();
}

}  // namespace
}  // namespace vcl::win32::test
