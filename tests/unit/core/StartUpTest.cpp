// The entry: single-instance guard, hand-over, start-up errors, exit code.
#include <stdexcept>

#include "CoreFixture.h"
#include "Project1.h"

namespace {

using os::fake::LockState;

// Calls StartUp, the program's entry, and checks its exit code against what the fakes recorded.
// The faked lock decides the path: a first copy initializes the toolkit, creates Form1 and runs
// the loop, while a copy without the lock looks for a running window and returns -1. Errors on the
// first path end in a message box and still return 0. The fakes are set before StartUp, since it
// runs the whole course in one call.
class StartUpTest : public CoreTest {};

TEST_F(StartUpTest, FirstCopyRunsTheWindowAndEndsWithZero) {
  EXPECT_EQ(StartUp(), 0);
  EXPECT_EQ(os::fake::State().mutexNames, std::vector<std::string>{"Ostrel Launcher"});
  EXPECT_EQ(vcl::fake::State().initializeCalls, 1);
  EXPECT_EQ(Application->Title, "Ostrel");
  // Asserted because the lines below read through Form1.
  ASSERT_NE(Form1, nullptr);
  EXPECT_EQ(Application->MainForm(), Form1);
  EXPECT_TRUE(Window().shown);
  EXPECT_EQ(Window().focused, Form1->CppWebBrowser1) << "the browser is the active control";
  EXPECT_EQ(vcl::fake::State().runLoopCalls, 1);
  EXPECT_TRUE(os::fake::State().remotePosts.empty());
  // Other copies can find this one from now on.
  EXPECT_EQ(os::fake::State().publishedClasses, std::vector<std::string>{"OstrelLauncherWindow"});
}

// The lock state and the presence of a window vary independently. In the table restoreExpected
// equals runningWindow in every row, so the reason the lock was not obtained makes no difference.
struct HandOverCase {
  const char* name;
  LockState lock;
  bool runningWindow;
  bool restoreExpected;
};

class HandOverTest : public StartUpTest, public ::testing::WithParamInterface<HandOverCase> {};

TEST_P(HandOverTest, SecondCopyHandsOverAndEndsWithMinusOne) {
  const HandOverCase& c = GetParam();
  os::fake::State().lock = c.lock;
  os::fake::State().runningWindowExists = c.runningWindow;

  EXPECT_EQ(StartUp(), -1);

  const auto& os = os::fake::State();
  // The search is made even when it finds nothing.
  EXPECT_EQ(os.searchedClasses, std::vector<std::string>{"OstrelLauncherWindow"});
  if (c.restoreExpected) {
    ASSERT_EQ(os.remotePosts.size(), 1U);
    EXPECT_EQ(os.remotePosts[0].message, WM_SYSCOMMAND);
    EXPECT_EQ(os.remotePosts[0].wParam, SC_RESTORE);
    EXPECT_EQ(os.remotePosts[0].lParam, 0);
    // The restore message and the call to the foreground go together: one of each when a window
    // exists, none otherwise.
    EXPECT_EQ(os.remoteForegrounds, 1);
  } else {
    EXPECT_TRUE(os.remotePosts.empty());
    EXPECT_EQ(os.remoteForegrounds, 0);
  }
  // Nothing else runs: no toolkit, no window, no message.
  EXPECT_EQ(vcl::fake::State().initializeCalls, 0);
  EXPECT_EQ(Form1, nullptr);
  EXPECT_TRUE(ErrorBoxes().empty());
  EXPECT_TRUE(os.publishedClasses.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Guard, HandOverTest,
    ::testing::Values(HandOverCase{"LockHeld", LockState::kHeldByAnother, true, true},
                      HandOverCase{"LockCannotBeMade", LockState::kCannotCreate, true, true},
                      HandOverCase{"LockHeldNoWindowYet", LockState::kHeldByAnother, false, false},
                      HandOverCase{"NoLockNoWindow", LockState::kCannotCreate, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartUpTest, AnErrorDuringStartUpIsReportedAndEndsWithZero) {
  // Fails before any window is created, hence the null Form1 and the loop that is never entered.
  vcl::fake::State().failInitialize = true;
  EXPECT_EQ(StartUp(), 0);
  ASSERT_EQ(ErrorBoxes().size(), 1U);
  EXPECT_EQ(ErrorBoxes()[0].text, "The display cannot be opened.");
  EXPECT_EQ(Form1, nullptr);
  EXPECT_EQ(vcl::fake::State().runLoopCalls, 0);
}

TEST_F(StartUpTest, AWindowThatCannotBeMadeLeavesFormNullAndShowsTheReason) {
  browser::fake::OnCreate() = [](browser::fake::BrowserRecord&) {
    // Thrown in the middle of creating the window, so Form1 must not be left pointing at a
    // half-made one.
    throw Exception("The browser control cannot be made");
  };
  EXPECT_EQ(StartUp(), 0);
  EXPECT_EQ(Form1, nullptr);
  ASSERT_EQ(ErrorBoxes().size(), 1U);
  EXPECT_EQ(ErrorBoxes()[0].title, "Ostrel");
  EXPECT_EQ(ErrorBoxes()[0].text, "The browser control cannot be made.");
  EXPECT_EQ(vcl::fake::State().runLoopCalls, 0);
}

TEST_F(StartUpTest, AnErrorOfAnotherKindIsShownWithEmptyText) {
  // An int carries no message. It must still be caught and produce a box, but there is no text to
  // put in it, not even a full stop.
  browser::fake::OnCreate() = [](browser::fake::BrowserRecord&) { throw 42; };
  EXPECT_EQ(StartUp(), 0);
  EXPECT_EQ(Form1, nullptr);
  ASSERT_EQ(ErrorBoxes().size(), 1U);
  EXPECT_EQ(ErrorBoxes()[0].text, "");
}

}  // namespace
