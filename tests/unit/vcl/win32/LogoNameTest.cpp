// What a screen reader reads of the logo: the form's client area is an image
// named for what is going on while nothing lies over it, and the window's
// plain frame under the page.
#include <gtest/gtest.h>

#include <windows.h>

#include <oleacc.h>

#include <functional>

#include "Win32Test.h"
#include "resources/Resources.h"
#include "support/win32/AccessibleRead.h"
#include "vcl/Backend.h"
#include "vcl/ExtCtrls.h"

namespace vcl::win32::test {
namespace {

using ostrel::test_support::ReadAccessible;

struct Step {
  const char* what;
  std::function<void()> act;
  long role;
  const char* name;
};

TEST(LogoNameTest, TheLogoSaysTheProgramStartsUntilAPageCoveredItThenThatItWaits) {
  RecordingForm form;
  auto* image = new TImage(&form);
  image->LoadJpeg(ostrel::resources::LogoPicture());
  form.Peer().Show();
  HWND window = form.Handle();
  // Stands in for the browser control: a child window over the whole client area.
  HWND page = nullptr;
  const Step steps[] = {
      {"shown", [] {}, ROLE_SYSTEM_GRAPHIC, "Ostrel is starting"},
      {"a page made over it",
       [&] {
         page = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 692, 433, window,
                                  nullptr, ::GetModuleHandleW(nullptr), nullptr);
       },
       ROLE_SYSTEM_CLIENT, "Ostrel"},
      {"the page hidden", [&] { ::ShowWindow(page, SW_HIDE); }, ROLE_SYSTEM_GRAPHIC,
       "Waiting for the application"},
      {"the page shown again", [&] { ::ShowWindow(page, SW_SHOW); }, ROLE_SYSTEM_CLIENT, "Ostrel"},
      {"the page gone", [&] { ::DestroyWindow(page); }, ROLE_SYSTEM_GRAPHIC,
       "Waiting for the application"},
  };
  for (const Step& step : steps) {
    step.act();
    PumpFor(20);
    const auto read = ReadAccessible(window);
    ASSERT_TRUE(read.found) << step.what;
    EXPECT_EQ(read.name, step.name) << step.what;
    EXPECT_EQ(read.role, step.role) << step.what;
  }
}

}  // namespace
}  // namespace vcl::win32::test
