// Keys typed into the launcher's window reach the page exactly once each:
// characters, caret movement, deletion, focus moves and the clipboard, judged
// by what the page's form sends to the local web application.
#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <string>
#include <thread>

#include "harness/Fixture.h"
#include "support/Http.h"
#include "support/Wait.h"

namespace ostrel::e2e {
namespace {

constexpr auto kWindowTimeout = 60s;
constexpr auto kPageTimeout = 20s;
constexpr auto kPerKey = 20ms;

// How many presses of Tab focus the element `id` on a freshly loaded page,
// where nothing has the focus yet: one more than the focusable elements before
// it in document order. Counted from the page the server sends, so that the
// test follows changes to its layout. (No click sets the starting point: the
// engine may take a key that follows a click at once before the click.)
std::optional<int> TabsToReach(const std::string& html, const std::string& id) {
  static const std::regex kFocusable(
      R"(<(a\s[^>]*href=|input\s(?![^>]*type="hidden")|button[\s>]|textarea[\s>]|select[\s>])[^>]*>)",
      std::regex::icase);
  int count = 0;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), kFocusable);
       it != std::sregex_iterator(); ++it) {
    ++count;
    if (it->str().find("id=\"" + id + "\"") != std::string::npos) return count;
  }
  return std::nullopt;
}

// The value of a string field in the stand-in's flat JSON record, without
// escapes (the tests type none).
std::optional<std::string> JsonField(const std::string& json, const std::string& name) {
  const std::regex field("\"" + name + "\":\"([^\"\\\\]*)\"");
  std::smatch match;
  if (!std::regex_search(json, match, field)) return std::nullopt;
  return match[1].str();
}

std::optional<int> JsonCount(const std::string& json) {
  static const std::regex kCount(R"("count":(\d+))");
  std::smatch match;
  if (!std::regex_search(json, match, kCount)) return std::nullopt;
  return std::stoi(match[1].str());
}

class KeyboardTest : public LauncherTest {
 protected:
  // The programs go before their session does.
  void TearDown() override {
    launcher_ = Process();
    app_ = Process();
    LauncherTest::TearDown();
  }

  // The launcher on its start page, painted, with the focus in its window.
  // With `serverLater`, the server starts once the launcher has been showing
  // its logo for a few of its retries.
  void OpenLauncher(bool serverLater = false) {
    if (!serverLater) app_ = XSession().StartLocalApp();
    launcher_ = XSession().StartLauncher({{"LANG", "C.UTF-8"}});
    const auto window = X().WaitForWindow(Session::LauncherTitle(), kWindowTimeout);
    ASSERT_TRUE(window.has_value()) << XSession().LogText(launcher_);
    window_ = *window;
    if (serverLater) {
      ASSERT_TRUE(WaitUntil([&] { return X().ActiveWindow() == window_; }, kPageTimeout));
      std::this_thread::sleep_for(2s);
      app_ = XSession().StartLocalApp();
    }
    ASSERT_TRUE(WaitUntil(
        [&] {
          return HttpGet(Session::LauncherPort(), "/api/beacons").body.find("first-paint") !=
                 std::string::npos;
        },
        kPageTimeout))
        << "the start page was never painted";
    ASSERT_TRUE(WaitUntil([&] { return X().ActiveWindow() == window_; }, kPageTimeout));
  }

  // From the start page to the form page by the keyboard, as a person would
  // without a mouse: Tab to the form's link, then Enter.
  void OpenFormPage() {
    const auto start = HttpGet(Session::LauncherPort(), "/?nopopup");
    const auto tabs = TabsToReach(start.body, "link-form");
    ASSERT_TRUE(tabs.has_value()) << "the start page has no link to the form";
    for (int i = 0; i < *tabs; ++i) UserInput().Key("Tab");
    UserInput().Key("Return");
    // Each page reports its showing; keys sent before then could still reach
    // the page being left.
    ASSERT_TRUE(WaitUntil(
        [&] {
          return HttpGet(Session::LauncherPort(), "/api/beacons")
                     .body.find("\"shown /demo/form\"") != std::string::npos;
        },
        kPageTimeout))
        << "the form page did not open";
  }

  // Puts the focus into the field `id` of the form page, freshly opened.
  void FocusField(const std::string& id) {
    const auto form = HttpGet(Session::LauncherPort(), "/demo/form");
    const auto tabs = TabsToReach(form.body, id);
    ASSERT_TRUE(tabs.has_value()) << "the form page has no field " << id;
    for (int i = 0; i < *tabs; ++i) UserInput().Key("Tab");
  }

  // The form's record once it has been sent `times` times, and after a pause
  // in which no further sending came.
  std::string SentForm(int times) {
    std::string record;
    const bool arrived = WaitUntil(
        [&] {
          record = HttpGet(Session::LauncherPort(), "/api/last-form").body;
          return JsonCount(record).value_or(0) >= times;
        },
        kPageTimeout);
    EXPECT_TRUE(arrived) << "the form was not sent: " << record;
    std::this_thread::sleep_for(1s);
    record = HttpGet(Session::LauncherPort(), "/api/last-form").body;
    EXPECT_EQ(JsonCount(record), times) << record;
    return record;
  }

  Process app_;
  Process launcher_;
  WindowId window_ = 0;
};

TEST(KeyboardTestHelpers, CountTheTabsToAnElementFromTheFocusableOnesBeforeIt) {
  const std::string page =
      R"(<a href="/">Back</a><a name="anchor">not focusable</a><input type="hidden" name="h">)"
      R"(<label for="x">X</label><input id="x" type="text"><textarea id="t"></textarea>)"
      R"(<button id="b" type="submit">Send</button>)";
  EXPECT_EQ(TabsToReach(page, "x"), 2);
  EXPECT_EQ(TabsToReach(page, "t"), 3);
  EXPECT_EQ(TabsToReach(page, "b"), 4);
  EXPECT_EQ(TabsToReach(page, "missing"), std::nullopt);
  EXPECT_EQ(JsonField(R"({"count":2,"field-a":"aXcd","field-b":""})", "field-a"), "aXcd");
  EXPECT_EQ(JsonField(R"({"count":2,"field-a":"aXcd","field-b":""})", "field-b"), "");
  EXPECT_EQ(JsonCount(R"({"count":12,"field-a":""})"), 12);
}

TEST_F(KeyboardTest, TypedTextArrivesOnceAndEnterSendsTheFormOnce) {
  ASSERT_NO_FATAL_FAILURE(OpenLauncher());
  ASSERT_NO_FATAL_FAILURE(OpenFormPage());
  ASSERT_NO_FATAL_FAILURE(FocusField("field-a"));
  UserInput().Type("Hello, World 42", kPerKey);
  UserInput().Key("Tab");
  UserInput().Type("q", kPerKey);
  UserInput().Key("Return");

  const std::string record = SentForm(1);
  EXPECT_EQ(JsonField(record, "field-a"), "Hello, World 42") << record;
  EXPECT_EQ(JsonField(record, "field-b"), "q") << record;
  EXPECT_EQ(JsonField(record, "field-notes"), "") << record;
}

// The page that comes once the server answers has the keyboard, as the first
// page has: the view kept its focus while it hid behind the logo.
TEST_F(KeyboardTest, ThePageThatComesAfterTheServerWasDownHasTheKeys) {
  ASSERT_NO_FATAL_FAILURE(OpenLauncher(/*serverLater=*/true));
  ASSERT_NO_FATAL_FAILURE(OpenFormPage());
  ASSERT_NO_FATAL_FAILURE(FocusField("field-a"));
  UserInput().Type("late", kPerKey);
  UserInput().Key("Return");
  EXPECT_EQ(JsonField(SentForm(1), "field-a"), "late");
}

// Left and Backspace are among the keys the main window never hands to the
// browser's accelerators; Tab, End and the Control shortcuts are handed to
// them. Either way each must act exactly once:
//   "ab"        field-a "ab|"
//   Left, "X"   "aX|b"
//   End, BkSp   "aX|"
//   Tab, "cd"   field-b "cd|"
//   Ctrl+A, C   "cd" on the clipboard
//   Shift+Tab   back to field-a, its text selected; End puts the caret after it
//   Ctrl+V      field-a "aXcd|"
//   Enter       sends the form
TEST_F(KeyboardTest, EditingKeysFocusMovesAndTheClipboardEachActOnce) {
  ASSERT_NO_FATAL_FAILURE(OpenLauncher());
  ASSERT_NO_FATAL_FAILURE(OpenFormPage());
  ASSERT_NO_FATAL_FAILURE(FocusField("field-a"));
  UserInput().Type("ab", kPerKey);
  UserInput().Key("Left");
  UserInput().Type("X", kPerKey);
  UserInput().Key("End");
  UserInput().Key("BackSpace");
  UserInput().Key("Tab");
  UserInput().Type("cd", kPerKey);
  UserInput().Key("a", kControl);
  UserInput().Key("c", kControl);
  UserInput().Key("Tab", kShift);
  UserInput().Key("End");
  UserInput().Key("v", kControl);
  UserInput().Key("Return");

  const std::string record = SentForm(1);
  EXPECT_EQ(JsonField(record, "field-a"), "aXcd") << record;
  EXPECT_EQ(JsonField(record, "field-b"), "cd") << record;
  EXPECT_EQ(JsonField(record, "field-notes"), "") << record;
}

}  // namespace
}  // namespace ostrel::e2e
