// The navigation policy's effects on the window, and the recovery cycle.
#include <algorithm>

#include "CoreFixture.h"
#include "os/FileName.h"

namespace {

// The text a local-file link opens, with the platform's separator for each "/".
std::string Native(std::string text) {
  // Where the separator is "/" itself, the text comes back unchanged.
  std::replace(text.begin(), text.end(), '/', os::kPathSeparator);
  return text;
}

class NavigationTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    CreateMainWindow();
    // Creation has already recorded the start address; emptying the list leaves a test with its
    // own navigations.
    Browser().navigations.clear();
  }
  // The result tells whether the navigation goes on: true for an ordinary address, false for one
  // the window stopped.
  bool Announce(const std::u16string& url) {
    return browser::fake::Announce(*Form1->CppWebBrowser1, url);
  }
  const std::vector<os::fake::ShellCall>& ShellCalls() { return os::fake::State().shellCalls; }
  bool TimerRunning() { return vcl::fake::TimerRunning(*Form1->Timer1); }
};

TEST_F(NavigationTest, OrdinaryAddressGoesOnUntouched) {
  EXPECT_TRUE(Announce(u"http://127.0.0.1:1200/demo/form"));
  EXPECT_TRUE(ShellCalls().empty());
  EXPECT_EQ(Browser().stops, 0);
  EXPECT_TRUE(Form1->CppWebBrowser1->Visible());
  EXPECT_FALSE(TimerRunning());
}

TEST_F(NavigationTest, LocalFileLinkIsStoppedMinimizesAndOpensThePathMaximized) {
  EXPECT_FALSE(Announce(u"http://files.localhost//tmp/My%20Files/plan%C3%A4.doc"));
  EXPECT_EQ(Browser().stopsWhileAnnouncing, 1);
  EXPECT_EQ(Form1->WindowState(), wsMinimized);
  ASSERT_EQ(ShellCalls().size(), 1U);
  EXPECT_EQ(ShellCalls()[0].verb, "open");
  EXPECT_EQ(ShellCalls()[0].file, Native("/tmp/My Files/plan%C3%A4.doc"));
  EXPECT_EQ(ShellCalls()[0].showCommand, SW_SHOWMAXIMIZED);
}

TEST_F(NavigationTest, CallLinkIsHandedWholeAndStillOpens) {
  EXPECT_TRUE(Announce(u"http://127.0.0.1:1200/?next=callto:+4930123"));
  ASSERT_EQ(ShellCalls().size(), 1U);
  // "callto:" counts even in the middle of an address, here in the query, and the whole address is
  // handed over rather than the part from "callto:" on.
  EXPECT_EQ(ShellCalls()[0].file, "http://127.0.0.1:1200/?next=callto:+4930123");
  EXPECT_EQ(ShellCalls()[0].showCommand, SW_SHOWNORMAL);
  EXPECT_EQ(Form1->WindowState(), wsNormal);
}

TEST_F(NavigationTest, LocalFileLinkWithCallPrefixOpensTheRewrittenTextTwice) {
  // Without the host part this leaves "callto:/x". The local-file rule opens that text maximized,
  // and because it contains "callto:" the call rule opens it again with a normal window.
  Announce(u"http://files.localhost/callto:/x");
  ASSERT_EQ(ShellCalls().size(), 2U);
  EXPECT_EQ(ShellCalls()[0].file, Native("callto:/x"));
  EXPECT_EQ(ShellCalls()[0].showCommand, SW_SHOWMAXIMIZED);
  EXPECT_EQ(ShellCalls()[1].file, Native("callto:/x"));
  EXPECT_EQ(ShellCalls()[1].showCommand, SW_SHOWNORMAL);
}

TEST_F(NavigationTest, ErrorPageHidesTheBrowserAndStartsOneCycle) {
  // Compared as a difference, so starts made while the window was created do not matter.
  const int startsBefore = vcl::fake::TimerStarts(*Form1->Timer1);
  EXPECT_TRUE(Announce(u"res://ostrel/neterror.html#http://127.0.0.1:1200/"));
  EXPECT_FALSE(Form1->CppWebBrowser1->Visible());
  EXPECT_TRUE(TimerRunning());
  EXPECT_EQ(vcl::fake::TimerInterval(*Form1->Timer1), 50U);
  EXPECT_TRUE(ShellCalls().empty());

  // More error pages before the tick neither add a cycle nor put the tick off.
  Announce(u"res://ostrel/neterror.html#again");
  // Two error pages were announced, yet the start count rose by one: a running timer is not
  // started again.
  EXPECT_EQ(vcl::fake::TimerStarts(*Form1->Timer1), startsBefore + 1);

  ASSERT_TRUE(vcl::fake::Tick(*Form1->Timer1));
  EXPECT_EQ(Browser().goBacks, 1);
  // The braces make a list with the single element 700: one pause of 700 milliseconds, not 700
  // entries.
  EXPECT_EQ(os::fake::State().sleeps, std::vector<DWORD>{700});
  EXPECT_TRUE(Form1->CppWebBrowser1->Visible());
  EXPECT_FALSE(TimerRunning());
  EXPECT_FALSE(vcl::fake::Tick(*Form1->Timer1)) << "one tick per cycle";
}

TEST_F(NavigationTest, ErrorPageDuringTheStepBackLeavesNothingBehind) {
  // This runs inside the tick. The page announced here would hide the browser and start the timer,
  // so the tick has to show the browser and stop the timer after the step back, or the window
  // would be left blank or cycling.
  Browser().onGoBack = [this] { Announce(u"res://ostrel/neterror.html#still-down"); };
  Announce(u"res://ostrel/neterror.html#down");
  ASSERT_TRUE(vcl::fake::Tick(*Form1->Timer1));
  EXPECT_TRUE(Form1->CppWebBrowser1->Visible());
  EXPECT_FALSE(TimerRunning());
  EXPECT_FALSE(Form1->Timer1->Enabled());
}

TEST_F(NavigationTest, CyclesRepeatForAsLongAsErrorPagesCome) {
  for (int cycle = 0; cycle < 5; ++cycle) {
    // The previous tick left the timer stopped, so each announcement has to start it anew; the
    // tick asserted next would fail otherwise.
    Announce(u"res://ostrel/neterror.html#down");
    ASSERT_TRUE(vcl::fake::Tick(*Form1->Timer1));
  }
  EXPECT_EQ(Browser().goBacks, 5);
  EXPECT_EQ(os::fake::State().sleeps.size(), 5U);
  EXPECT_TRUE(Form1->CppWebBrowser1->Visible());
}

}  // namespace
