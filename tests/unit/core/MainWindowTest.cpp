// The main window: creation, activation, close, the resize rule, hand-over.
#include "CoreFixture.h"

namespace {

// Drives the main window with the fake toolkit, browser and operating system layer in place of
// real ones. CreateMainWindow makes Form1; a test then raises an event on the form, its browser or
// the hand-over receiver and reads the counters and lists the fakes kept. Those records are shared
// state, so anything that must influence creation is set up before CreateMainWindow.
class MainWindowTest : public CoreTest {};

TEST_F(MainWindowTest, CreationOpensTheStartAddressThenAcceptsDrops) {
  CreateMainWindow();
  EXPECT_EQ(Browser().navigations, std::vector<std::u16string>{u"http://127.0.0.1:1200/?nopopup"});
  EXPECT_EQ(os::fake::State().dropTargets, std::vector<HWND>{Form1->Handle()});
  EXPECT_FALSE(Window().shown) << "the window shows only when the loop runs";
  EXPECT_EQ(Form1->Caption, "Ostrel");
  EXPECT_FALSE(Form1->Timer1->Enabled());
  EXPECT_EQ(Form1->Timer1->Interval(), 50U);
  EXPECT_TRUE(Form1->CppWebBrowser1->Visible());
}

TEST_F(MainWindowTest, AFailingStartRequestIsReportedAndSkipsTheDropRegistration) {
  // The start request is made while the window is created, so the hook has to be installed first.
  browser::fake::OnCreate() = [](browser::fake::BrowserRecord& record) {
    record.navigateError = "Navigation failed";
  };
  CreateMainWindow();
  ASSERT_EQ(ErrorBoxes().size(), 1U);
  // The report closes the sentence itself: the error text has no full stop, the box shows one.
  EXPECT_EQ(ErrorBoxes()[0].text, "Navigation failed.");
  EXPECT_TRUE(os::fake::State().dropTargets.empty());
  EXPECT_EQ(Application->MainForm(), Form1) << "the window is still created";
}

TEST_F(MainWindowTest, ResizeRuleMaximizesOnlyANormalWindow) {
  CreateMainWindow();
  const struct {
    TWindowState reported;
    TWindowState after;
  } cases[] = {{wsNormal, wsMaximized}, {wsMinimized, wsMinimized}, {wsMaximized, wsMaximized}};
  for (const auto& c : cases) {
    vcl::fake::ChangeWindowState(*Form1, c.reported);
    EXPECT_EQ(Form1->WindowState(), c.after) << "reported state " << c.reported;
  }
}

TEST_F(MainWindowTest, ActivationInitializesOleOnceAndCloseUninitializesOnce) {
  CreateMainWindow();
  Form1->NotifyFocusIn();
  Form1->NotifyFocusIn();  // back from another application: no second activation
  EXPECT_EQ(os::fake::State().oleInitializeCalls, 1);

  Form1->Perform(WM_CLOSE, 0, 0);
  EXPECT_EQ(os::fake::State().oleUninitializeCalls, 1);
  EXPECT_TRUE(vcl::fake::State().quitRequested);
}

TEST_F(MainWindowTest, APageClosingTheWindowEndsWithoutTheCloseHandler) {
  CreateMainWindow();
  for (bool childWindow : {false, true}) {
    // Cleared for each pass; otherwise the quit of the first pass would satisfy the check of the
    // second.
    vcl::fake::State().quitRequested = false;
    Form1->CppWebBrowser1->RaiseWindowClosing(childWindow);
    EXPECT_TRUE(vcl::fake::State().quitRequested);
  }
  EXPECT_EQ(os::fake::State().oleUninitializeCalls, 0);
}

TEST_F(MainWindowTest, HandOverRestoresAndBringsTheWindowToTheFront) {
  CreateMainWindow();
  vcl::fake::ChangeWindowState(*Form1, wsMinimized);
  const auto& receiver = os::fake::State().receiver;
  // Both are called below, so a missing one has to stop the test here.
  ASSERT_TRUE(receiver.post && receiver.bringToFront);

  MSG restore{};
  restore.hwnd = Form1->Handle();
  restore.message = WM_SYSCOMMAND;
  restore.wParam = SC_RESTORE;
  receiver.post(restore);
  receiver.bringToFront("launcher-42_TIME1234");
  // Two calls were made, but one message was waiting: the count is 1, not 2.
  EXPECT_EQ(vcl::fake::DeliverPosted(), 1);

  EXPECT_EQ(Window().restores, 1);
  EXPECT_EQ(Window().broughtToFront, 1);
  EXPECT_EQ(Window().activationToken, "launcher-42_TIME1234");
}

}  // namespace
