// The application's whole run on Win32: shown, looped until the main form
// closes, ended after the current message, its window gone with the form.
// It ends the application, so it runs in a process of its own (see
// CMakeLists.txt).
#include <gtest/gtest.h>

#include <vector>

#include "Win32Test.h"
#include "vcl/AppEvnts.h"
#include "vcl/Backend.h"

namespace vcl::win32::test {
namespace {

TEST(RunLoopTest, RunsUntilTheMainFormClosesThenTheWindowGoesWithTheApplication) {
  Application->Initialize();
  RecordingForm* form = nullptr;
  Application->CreateForm(form);
  ASSERT_NE(form, nullptr);
  int closes = 0;
  form->OnClose = [&](TObject*, TCloseAction&) { ++closes; };
  HWND window = form->Handle();
  MSG queued{};
  queued.hwnd = window;
  queued.message = WM_APP + 20;
  Application->PostMessage(queued);
  ::PostMessageA(window, WM_CLOSE, 0, 0);
  // Behind the close: the loop ends before it.
  ::PostMessageA(window, WM_APP + 30, 0, 0);

  Application->Run();

  EXPECT_TRUE(Application->Terminated());
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(form->Count(WM_APP + 20), 1);
  EXPECT_EQ(form->Count(WM_APP + 30), 0);
  EXPECT_TRUE(::IsWindowVisible(window));
  // Once quit, the loop does not run again.
  backend::RunLoop();
  EXPECT_EQ(form->Count(WM_APP + 30), 0);
  vcl::FinalizeApplication();
  EXPECT_FALSE(::IsWindow(window));
}

}  // namespace
}  // namespace vcl::win32::test
