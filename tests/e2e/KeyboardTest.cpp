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
std::optional<int> tabsToReach(const std::string& html, const std::string& id) {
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
std::optional<std::string> jsonField(const std::string& json, const std::string& name) {
  const std::regex field("\"" + name + "\":\"([^\"\\\\]*)\"");
  std::smatch match;
  if (!std::regex_search(json, match, field)) return std::nullopt;
  return match[1].str();
}

std::optional<int> jsonCount(const std::string& json) {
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
  void openLauncher() {
    app_ = session().startLocalApp();
    launcher_ = session().startLauncher({{"LANG", "C.UTF-8"}});
    const auto window = x().waitForWindow(Session::launcherTitle(), kWindowTimeout);
    ASSERT_TRUE(window.has_value()) << session().logText(launcher_);
    window_ = *window;
    ASSERT_TRUE(waitUntil(
        [&] {
          return httpGet(Session::launcherPort(), "/api/beacons").body.find("first-paint") !=
                 std::string::npos;
        },
        kPageTimeout))
        << "the start page was never painted";
    ASSERT_TRUE(waitUntil([&] { return x().activeWindow() == window_; }, kPageTimeout));
  }

  // From the start page to the form page by the keyboard, as a person would
  // without a mouse: Tab to the form's link, then Enter.
  void openFormPage() {
    const auto start = httpGet(Session::launcherPort(), "/?nopopup");
    const auto tabs = tabsToReach(start.body, "link-form");
    ASSERT_TRUE(tabs.has_value()) << "the start page has no link to the form";
    for (int i = 0; i < *tabs; ++i) input().key("Tab");
    input().key("Return");
    // Each page reports its showing; keys sent before then could still reach
    // the page being left.
    ASSERT_TRUE(waitUntil(
        [&] {
          return httpGet(Session::launcherPort(), "/api/beacons")
                     .body.find("\"shown /demo/form\"") != std::string::npos;
        },
        kPageTimeout))
        << "the form page did not open";
  }

  // Puts the focus into the field `id` of the form page, freshly opened.
  void focusField(const std::string& id) {
    const auto form = httpGet(Session::launcherPort(), "/demo/form");
    const auto tabs = tabsToReach(form.body, id);
    ASSERT_TRUE(tabs.has_value()) << "the form page has no field " << id;
    for (int i = 0; i < *tabs; ++i) input().key("Tab");
  }

  // The form's record once it has been sent `times` times, and after a pause
  // in which no further sending came.
  std::string sentForm(int times) {
    std::string record;
    const bool arrived = waitUntil(
        [&] {
          record = httpGet(Session::launcherPort(), "/api/last-form").body;
          return jsonCount(record).value_or(0) >= times;
        },
        kPageTimeout);
    EXPECT_TRUE(arrived) << "the form was not sent: " << record;
    std::this_thread::sleep_for(1s);
    record = httpGet(Session::launcherPort(), "/api/last-form").body;
    EXPECT_EQ(jsonCount(record), times) << record;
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
  EXPECT_EQ(tabsToReach(page, "x"), 2);
  EXPECT_EQ(tabsToReach(page, "t"), 3);
  EXPECT_EQ(tabsToReach(page, "b"), 4);
  EXPECT_EQ(tabsToReach(page, "missing"), std::nullopt);
  EXPECT_EQ(jsonField(R"({"count":2,"field-a":"aXcd","field-b":""})", "field-a"), "aXcd");
  EXPECT_EQ(jsonField(R"({"count":2,"field-a":"aXcd","field-b":""})", "field-b"), "");
  EXPECT_EQ(jsonCount(R"({"count":12,"field-a":""})"), 12);
}

TEST_F(KeyboardTest, TypedTextArrivesOnceAndEnterSendsTheFormOnce) {
  ASSERT_NO_FATAL_FAILURE(openLauncher());
  ASSERT_NO_FATAL_FAILURE(openFormPage());
  ASSERT_NO_FATAL_FAILURE(focusField("field-a"));
  input().type("Hello, World 42", kPerKey);
  input().key("Tab");
  input().type("q", kPerKey);
  input().key("Return");

  const std::string record = sentForm(1);
  EXPECT_EQ(jsonField(record, "field-a"), "Hello, World 42") << record;
  EXPECT_EQ(jsonField(record, "field-b"), "q") << record;
  EXPECT_EQ(jsonField(record, "field-notes"), "") << record;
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
  ASSERT_NO_FATAL_FAILURE(openLauncher());
  ASSERT_NO_FATAL_FAILURE(openFormPage());
  ASSERT_NO_FATAL_FAILURE(focusField("field-a"));
  input().type("ab", kPerKey);
  input().key("Left");
  input().type("X", kPerKey);
  input().key("End");
  input().key("BackSpace");
  input().key("Tab");
  input().type("cd", kPerKey);
  input().key("a", kControl);
  input().key("c", kControl);
  input().key("Tab", kShift);
  input().key("End");
  input().key("v", kControl);
  input().key("Return");

  const std::string record = sentForm(1);
  EXPECT_EQ(jsonField(record, "field-a"), "aXcd") << record;
  EXPECT_EQ(jsonField(record, "field-b"), "cd") << record;
  EXPECT_EQ(jsonField(record, "field-notes"), "") << record;
}

}  // namespace
}  // namespace ostrel::e2e
