#include "policy/NewWindowRule.h"

#include <gtest/gtest.h>

namespace policy {
namespace {

TEST(NewWindowRuleTest, TheLocalApplicationOpensHereOtherWebHostsOnTheDesktopTheRestNowhere) {
  struct Case {
    const char* address;
    NewWindowPlace place;
  };
  constexpr auto kHere = NewWindowPlace::kLauncherWindow;
  constexpr auto kDesktop = NewWindowPlace::kDesktopBrowser;
  constexpr auto kNowhere = NewWindowPlace::kRefused;
  const Case cases[] = {
      {"", kHere},
      {"about:blank", kHere},
      {"http://127.0.0.1:1200", kHere},
      {"http://127.0.0.1:1200/demo/close", kHere},
      {"http://127.0.0.1:1200?x", kHere},
      {"http://127.0.0.1:1200#top", kHere},
      {"http://127.0.0.1:12000/", kDesktop},
      {"http://127.0.0.1:1200.example.com/", kDesktop},
      {"http://127.0.0.1:1200@example.com/", kDesktop},
      {"https://127.0.0.1:1200/", kDesktop},
      {"http://www.example.com/", kDesktop},
      {"HTTPS://www.example.com/", kDesktop},
      {"http://files.localhost/C:/a.txt", kDesktop},  // the navigation policy has it first
      {"http:", kNowhere},
      {"httpx://www.example.com/", kNowhere},
      {"file:///C:/Windows/win.ini", kNowhere},
      {"data:text/html,<b>x</b>", kNowhere},
      {"javascript:alert(1)", kNowhere},
      {"about:srcdoc", kNowhere},
      {"about:blank#x", kNowhere},
      {"callto:+4930123456", kNowhere},
      {"res://ieframe.dll/navcancl.htm", kNowhere},
      {"ftp://example.com/", kNowhere},
  };
  for (const Case& c : cases) EXPECT_EQ(PlaceForNewWindow(c.address), c.place) << c.address;
}

TEST(NewWindowRuleTest, OneWindowPerActOfTheUser) {
  using namespace std::chrono_literals;
  const auto start = NewWindowGate::Clock::time_point{} + 1h;
  struct Step {
    std::chrono::milliseconds at;
    bool byUser;
    bool first;
    bool admitted;
  };
  // One run through a gate: a script on its own, a click's burst (marked and
  // unmarked), a second click soon after, and quiet spans.
  const Step steps[] = {
      {0ms, false, false, false},     // no act of the user
      {0ms, false, true, false},      // "first" means nothing without one
      {10ms, true, true, true},       // a click
      {11ms, true, false, false},     // the same click's second window
      {12ms, true, false, false},     // ... and third
      {300ms, true, true, true},      // the next click, marked as its first
      {400ms, true, false, false},    // unmarked within the span
      {1300ms, true, false, true},    // unmarked after a quiet span
      {1301ms, true, false, false},   // its burst
      {5000ms, false, false, false},  // quiet, but no act of the user
  };
  NewWindowGate gate;
  for (const Step& s : steps)
    EXPECT_EQ(gate.Admit(s.byUser, s.first, start + s.at), s.admitted) << s.at.count() << " ms";
}

}  // namespace
}  // namespace policy
