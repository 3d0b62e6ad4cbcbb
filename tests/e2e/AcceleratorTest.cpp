// The browser's own keys and mouse buttons, judged by what the stand-in's keys
// page sees: reloads by its showings, the zoom by the width of its view in CSS
// pixels, the find bar by the match selected and the keys it no longer gets,
// printing by the print dialog's window; a page that takes a key keeps it.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>

#include "harness/LocalAppFixture.h"
#include "support/Http.h"
#include "support/Wait.h"

namespace ostrel::e2e {
namespace {

namespace fs = std::filesystem;

constexpr auto kPageTimeout = 20s;
constexpr auto kActTimeout = 30s;
constexpr const char* kKeysPage = "/demo/keys";

class AcceleratorTest : public LocalAppTest {
 protected:
  void TearDown() override {
    launcher_ = Process();
    app_ = Process();
    LocalAppTest::TearDown();
  }

  // The stand-in on `page`, the launcher showing it with the focus in its
  // window, and the width of the page's view at the zoom it starts with.
  void Open(const std::string& page, const std::string& click = "") {
    app_ = StartAppOn(page, click);
    StartLauncher(click.empty());
  }

  // `untilReady`: until the page takes the browser's keys; a page that leaves
  // at once (a click on start) never does.
  void StartLauncher(bool untilReady = true) {
    const int shownBefore = ShownCount(kKeysPage);
    launcher_ = XSession().StartLauncher({{"LANG", "C.UTF-8"}});
    window_ = WaitForLauncherWindow();
    ASSERT_NE(window_, 0U);
    ASSERT_TRUE(WaitUntil([&] { return ShownCount(kKeysPage) > shownBefore; }, kPageTimeout))
        << "the keys page was not shown: " << Beacons();
    ASSERT_TRUE(WaitUntil([&] { return X().ActiveWindow() == window_; }, kPageTimeout));
    ASSERT_TRUE(WaitUntil([&] { return LatestWidth().has_value(); }, kActTimeout));
    if (untilReady) ASSERT_TRUE(WaitUntilReady());
  }

  // The width the page reported last, in CSS pixels.
  std::optional<int> LatestWidth() {
    static const std::regex kWidth(R"re("shown /demo/keys/width/(\d+)/(\d+)")re");
    const std::string beacons = Beacons();
    long long latest = -1;
    std::optional<int> width;
    for (auto it = std::sregex_iterator(beacons.begin(), beacons.end(), kWidth);
         it != std::sregex_iterator(); ++it) {
      const long long stamp = std::stoll((*it)[1].str());
      if (stamp > latest) {
        latest = stamp;
        width = std::stoi((*it)[2].str());
      }
    }
    return width;
  }

  // Waits until the page's width is that of `percent` zoom, given its width at
  // 100 %; rounding allows a pixel either way.
  bool WaitForZoom(int widthAtHundred, int percent) {
    const double expected = widthAtHundred * 100.0 / percent;
    return WaitUntil(
        [&] {
          const auto width = LatestWidth();
          return width && std::abs(*width - expected) <= 1.5;
        },
        kActTimeout);
  }

  // The page has loaded as often as it was shown: the browser's keys act.
  bool WaitUntilReady() {
    return WaitUntil([&] { return ShownCount("/demo/keys/ready") >= ShownCount(kKeysPage); },
                     kActTimeout);
  }

  bool WaitForBeacon(const std::string& what, int times = 1) {
    return WaitUntil([&] { return ShownCount(std::string(kKeysPage) + "/" + what) >= times; },
                     kActTimeout);
  }

  Process app_;
  Process launcher_;
  WindowId window_ = 0;
};

// One key after another, each against what the page sees next.
TEST_F(AcceleratorTest, ReloadAndZoomKeysActOnThePage) {
  ASSERT_NO_FATAL_FAILURE(Open(kKeysPage));
  const int atHundred = LatestWidth().value_or(0);
  ASSERT_GT(atHundred, 200);

  struct Step {
    const char* key;
    unsigned modifiers;
    int showings;  // how often the page has been shown after the key
    int percent;   // the zoom after the key
  };
  const Step steps[] = {
      {"F5", kNoModifier, 2, 100}, {"r", kControl, 3, 100},      {"equal", kControl, 3, 110},
      {"plus", kControl, 3, 125},  {"minus", kControl, 3, 110},  {"KP_Subtract", kControl, 3, 100},
      {"minus", kControl, 3, 90},  {"KP_Add", kControl, 3, 100}, {"0", kControl, 3, 100},
      {"minus", kControl, 3, 90},  {"0", kControl, 3, 100},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string(step.key) + (step.modifiers == kControl ? " with Control" : ""));
    ASSERT_TRUE(WaitUntilReady());
    UserInput().Key(step.key, step.modifiers);
    EXPECT_TRUE(WaitUntil([&] { return ShownCount(kKeysPage) >= step.showings; }, kActTimeout));
    EXPECT_TRUE(WaitForZoom(atHundred, step.percent)) << "width " << LatestWidth().value_or(0);
    // A reload may come late: it is counted once, not twice.
    EXPECT_EQ(ShownCount(kKeysPage), step.showings);
  }

  // Control and the wheel: up zooms in, down zooms out.
  const auto window = X().Geometry(window_);
  ASSERT_TRUE(window.has_value());
  UserInput().KeyDown(Input::Keysym("Control_L"));
  UserInput().Scroll(window->Centre(), -1);
  UserInput().KeyUp(Input::Keysym("Control_L"));
  EXPECT_TRUE(WaitForZoom(atHundred, 110)) << "width " << LatestWidth().value_or(0);
  UserInput().KeyDown(Input::Keysym("Control_L"));
  UserInput().Scroll(window->Centre(), 2);
  UserInput().KeyUp(Input::Keysym("Control_L"));
  EXPECT_TRUE(WaitForZoom(atHundred, 90)) << "width " << LatestWidth().value_or(0);

  // The letters typed went nowhere but the page, once each.
  UserInput().Type("qz");
  EXPECT_TRUE(WaitForBeacon("key/q"));
  EXPECT_TRUE(WaitForBeacon("key/z"));
  EXPECT_EQ(ShownCount("/demo/keys/key/q"), 1);
}

TEST_F(AcceleratorTest, ControlFOpensTheFindBarThatFindsAndEscapeGivesThePageItsKeysBack) {
  ASSERT_NO_FATAL_FAILURE(Open(kKeysPage));
  UserInput().Key("f", kControl);
  ASSERT_TRUE(WaitForBeacon("blur")) << "the bar did not take the focus: " << Beacons();
  // Typed into the bar, not the page: the match is selected, the page sees no key.
  UserInput().Type("needle", 20ms);
  EXPECT_TRUE(WaitForBeacon("selected/needle")) << Beacons();
  EXPECT_EQ(ShownCount("/demo/keys/key/n"), 0) << "the page got the bar's text";
  UserInput().Key("Return");
  UserInput().Key("F3", kShift);
  UserInput().Key("Escape");
  ASSERT_TRUE(WaitForBeacon("focus")) << Beacons();
  UserInput().Type("q");
  EXPECT_TRUE(WaitForBeacon("key/q")) << "the page did not get its keys back: " << Beacons();
  // F3 on the page opens the bar again with the text to find.
  UserInput().Key("F3");
  ASSERT_TRUE(WaitForBeacon("blur", 2)) << "F3 did not open the bar: " << Beacons();
  UserInput().Type("x");
  UserInput().Key("Escape");
  UserInput().Type("w");
  EXPECT_TRUE(WaitForBeacon("key/w"));
  EXPECT_EQ(ShownCount("/demo/keys/key/x"), 0) << "the bar did not take the text";
}

TEST_F(AcceleratorTest, APageThatTakesControlFKeepsIt) {
  ASSERT_NO_FATAL_FAILURE(Open(std::string(kKeysPage) + "?keep-find"));
  UserInput().Key("f", kControl);
  EXPECT_TRUE(WaitForBeacon("kept-find")) << Beacons();
  UserInput().Type("q");
  EXPECT_TRUE(WaitForBeacon("key/q")) << "a find bar took the page's keys: " << Beacons();
}

TEST_F(AcceleratorTest, ControlPOpensThePrintDialog) {
  ASSERT_NO_FATAL_FAILURE(Open(kKeysPage));
  UserInput().Key("p", kControl);
  const auto dialog = X().WaitForWindow("Print", kActTimeout);
  ASSERT_TRUE(dialog.has_value()) << XSession().LogText(launcher_);
  ASSERT_TRUE(WaitUntil([&] { return X().ActiveWindow() == dialog; }, kActTimeout));
  UserInput().Key("Escape");
  EXPECT_TRUE(WaitUntil([&] { return X().CountWindows("Print") == 0; }, kActTimeout));
  // Back on the page, which keeps its keys.
  ASSERT_TRUE(WaitUntil([&] { return X().ActiveWindow() == window_; }, kActTimeout));
  UserInput().Type("q");
  EXPECT_TRUE(WaitForBeacon("key/q"));
  EXPECT_TRUE(launcher_.Running());
}

TEST_F(AcceleratorTest, TheZoomLastsAcrossARestartInTheUsersDataFolder) {
  ASSERT_NO_FATAL_FAILURE(Open(kKeysPage));
  const int atHundred = LatestWidth().value_or(0);
  UserInput().Key("equal", kControl);
  UserInput().Key("equal", kControl);
  ASSERT_TRUE(WaitForZoom(atHundred, 125)) << "width " << LatestWidth().value_or(0);

  EXPECT_EQ(ReadAll(XSession().DataHome() / "ostrel" / "zoom"), "125\n");

  launcher_.Terminate();
  ASSERT_NO_FATAL_FAILURE(StartLauncher());
  EXPECT_TRUE(WaitForZoom(atHundred, 125)) << "width " << LatestWidth().value_or(0);
}

TEST_F(AcceleratorTest, TheMouseBackButtonLeavesAPictureForThePageBefore) {
  ASSERT_NO_FATAL_FAILURE(Open(kKeysPage, "picture-link"));
  ASSERT_TRUE(WaitForBeacon("picture")) << "the picture did not open: " << Beacons();
  const auto window = X().Geometry(window_);
  ASSERT_TRUE(window.has_value());
  UserInput().Click(window->Centre(), Button::kBack);
  EXPECT_TRUE(WaitUntil([&] { return ShownCount(kKeysPage) >= 2; }, kActTimeout))
      << "the page before did not come back: " << Beacons();
  UserInput().Click(window->Centre(), Button::kForward);
  EXPECT_TRUE(WaitForBeacon("picture", 2)) << "forward did not show the picture again";
  EXPECT_EQ(ShownCount(kKeysPage), 2);
}

// The page's question is a dialog of the launcher, titled with its name (a
// second "Ostrel" window, not one named after the page's address); Enter gives
// the default answer.
TEST_F(AcceleratorTest, ThePagesQuestionsAreTitledWithTheLaunchersName) {
  ASSERT_NO_FATAL_FAILURE(Open(kKeysPage, "ask"));
  const std::string title = Session::LauncherTitle();
  ASSERT_TRUE(WaitUntil([&] { return X().CountWindows(title) == 2; }, kActTimeout))
      << "no dialog titled " << title;
  UserInput().Key("Return");
  EXPECT_TRUE(WaitForBeacon("answer/yes")) << Beacons();
  EXPECT_TRUE(WaitUntil([&] { return X().CountWindows(title) == 1; }, kActTimeout));
}

// A window the page opened has the main window's keys: reload, zoom, the find
// bar, and the page's questions in the launcher's own dialog.
TEST_F(AcceleratorTest, ASecondWindowHasTheBrowsersKeysAndDialogs) {
  ASSERT_NO_FATAL_FAILURE(Open(kKeysPage));
  UserInput().Type("o");
  ASSERT_TRUE(WaitUntil([&] { return ShownCount(kKeysPage) == 2; }, kActTimeout)) << Beacons();
  std::optional<WindowId> second;
  ASSERT_TRUE(WaitUntil(
      [&] {
        for (const WindowId window : X().WindowsOfPid(launcher_.Pid()))
          if (window != window_) second = window;
        return second.has_value();
      },
      kActTimeout))
      << "no second window";
  X().Activate(*second);
  ASSERT_TRUE(WaitUntil([&] { return X().ActiveWindow() == second; }, kActTimeout));
  ASSERT_TRUE(WaitUntilReady());
  // The main window's width no longer changes: the latest is the second's.
  const int atHundred = LatestWidth().value_or(0);
  ASSERT_GT(atHundred, 200);

  UserInput().Key("equal", kControl);
  EXPECT_TRUE(WaitForZoom(atHundred, 110)) << "width " << LatestWidth().value_or(0);
  UserInput().Key("0", kControl);
  EXPECT_TRUE(WaitForZoom(atHundred, 100)) << "width " << LatestWidth().value_or(0);
  UserInput().Key("F5");
  EXPECT_TRUE(WaitUntil([&] { return ShownCount(kKeysPage) == 3; }, kActTimeout))
      << "F5 did not reload: " << Beacons();
  ASSERT_TRUE(WaitUntilReady());

  const int blurs = ShownCount("/demo/keys/blur");
  UserInput().Key("f", kControl);
  ASSERT_TRUE(WaitForBeacon("blur", blurs + 1)) << "no find bar took the focus: " << Beacons();
  UserInput().Type("needle", 20ms);
  EXPECT_TRUE(WaitForBeacon("selected/needle")) << Beacons();
  UserInput().Key("Escape");
  ASSERT_TRUE(WaitUntil([&] { return X().ActiveWindow() == second; }, kActTimeout));

  // The question: a window of the launcher's, not the engine's drawing.
  const std::size_t windows = X().WindowsOfPid(launcher_.Pid()).size();
  UserInput().Type("k");
  EXPECT_TRUE(WaitUntil([&] { return X().WindowsOfPid(launcher_.Pid()).size() == windows + 1; },
                        kActTimeout))
      << "the question is no dialog of the launcher";
  UserInput().Key("Return");
  EXPECT_TRUE(WaitForBeacon("answer/yes")) << Beacons();
  EXPECT_TRUE(launcher_.Running());
}

// Undo and redo in a field, with the keys a page leaves to the browser.
TEST_F(AcceleratorTest, UndoAndRedoKeysActInTheFocusedField) {
  ASSERT_NO_FATAL_FAILURE(Open(kKeysPage));
  UserInput().Type("i");
  UserInput().Type("abc", 20ms);
  ASSERT_TRUE(WaitForBeacon("field/text-abc")) << Beacons();
  struct Step {
    const char* key;
    unsigned modifiers;
    const char* text;
    int times;  // the text's showings so far
  };
  const Step steps[] = {
      {"z", kControl, "", 1},
      {"z", kControl | kShift, "abc", 2},
      {"z", kControl, "", 2},
      {"y", kControl, "abc", 3},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string(step.key) + " to \"" + step.text + "\"");
    UserInput().Key(step.key, step.modifiers);
    EXPECT_TRUE(WaitForBeacon(std::string("field/text-") + step.text, step.times)) << Beacons();
  }
}

}  // namespace
}  // namespace ostrel::e2e
