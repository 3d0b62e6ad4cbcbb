// Page presentation: the launcher shows its HTML pages without the page's scroll
// bars, however far they overflow, yet they scroll, while a frameset and a
// plain-text document keep their bars. Scroll bars are classic ones (no overlay), so a picture
// shows them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "harness/Fixture.h"
#include "support/Http.h"
#include "support/Wait.h"

namespace ostrel::e2e {
namespace {

// Tab presses from the top of the start page to its links, in document order.
constexpr int kTabsToFrameset = 5;
constexpr int kTabsToTallPage = 7;
constexpr int kTabsToPlainText = 10;

// Longer than the engine takes from painting a page to finishing its load, so a
// picture taken after it shows the page as the launcher leaves it.
constexpr auto kSettleTime = 1500ms;

// The engine's classic scroll bar: a white trough along the window's edge with
// a grey thumb in it. Page content never looks like that in the pages used here.
bool IsTrough(Rgb colour) { return colour.r >= 250 && colour.g >= 250 && colour.b >= 250; }
bool IsThumb(Rgb colour) {
  return colour.Distance({colour.r, colour.r, colour.r}) <= 4 && colour.r >= 170 && colour.r <= 230;
}

enum class Edge { kRight, kBottom };
constexpr int kEdgeBand = 16;  // wider than the scroll bar
constexpr int kMinThumb = 10;

// Some line within the band along `edge` is trough and thumb for nine tenths of
// its length, with a run of thumb in it.
bool ScrollBarAlong(const Image& picture, Edge edge) {
  const bool vertical = edge == Edge::kRight;
  const int length = vertical ? picture.Height() : picture.Width();
  const int across = vertical ? picture.Width() : picture.Height();
  for (int offset = 1; offset <= kEdgeBand && offset <= across; ++offset) {
    const int line = across - offset;
    int barPixels = 0;
    int thumbRun = 0;
    int longestThumbRun = 0;
    for (int along = 0; along < length; ++along) {
      const Rgb colour = vertical ? picture.at(line, along) : picture.at(along, line);
      const bool thumb = IsThumb(colour);
      if (thumb || IsTrough(colour)) ++barPixels;
      thumbRun = thumb ? thumbRun + 1 : 0;
      longestThumbRun = std::max(longestThumbRun, thumbRun);
    }
    if (barPixels * 10 >= length * 9 && longestThumbRun >= kMinThumb) return true;
  }
  return false;
}

bool AnyScrollBar(const Image& picture) {
  return ScrollBarAlong(picture, Edge::kRight) || ScrollBarAlong(picture, Edge::kBottom);
}

// The tall page's striped block, which no other page has.
bool ShowsTallPageStripes(const Image& picture) {
  return picture.FractionNear({223, 232, 238}, 3) + picture.FractionNear({238, 243, 246}, 3) > 0.05;
}

// The launcher on a desktop of `width` x `height` under icewm, which maximizes
// the launcher's fixed-size window to the whole work area.
class PagePresentationTest : public LauncherTest {
 protected:
  void SetUp() override {
    const char* path = std::getenv("PATH");
    if (!FindExecutable("icewm", path != nullptr ? path : "")) {
      GTEST_SKIP() << "needs icewm, which is not installed";
    }
    LauncherTest::SetUp();
    if (IsSkipped()) return;
    windowManager_ = XSession().Start({"icewm"});
    ASSERT_TRUE(WaitUntil([&] { return X().WindowManagerRunning(); }, 20s))
        << XSession().LogText(windowManager_);
  }

  void TearDown() override {
    launcher_ = Process();
    localApp_ = Process();
    windowManager_ = Process();
    LauncherTest::TearDown();
  }

  SessionOptions OptionsForSession() const override {
    SessionOptions options;
    options.windowManager = WindowManager::kNone;
    options.width = 640;
    options.height = 400;
    return options;
  }

  Image Picture() { return X().Capture(window_); }

  // The stand-in started with `localAppArgs`, and the launcher up, maximized
  // and active.
  void StartMaximized(const std::vector<std::string>& localAppArgs) {
    localApp_ = XSession().StartLocalApp(localAppArgs);
    launcher_ = XSession().StartLauncher({{"GTK_OVERLAY_SCROLLING", "0"}, {"LANG", "C.UTF-8"}});
    const auto window = X().WaitForWindow(Session::LauncherTitle(), 60s);
    ASSERT_TRUE(window.has_value()) << XSession().LogText(launcher_);
    window_ = *window;
    ASSERT_TRUE(WaitUntil([&] { return X().StateOf(window_).Maximized(); }, 10s));
    ASSERT_TRUE(WaitUntil([&] { return X().ActiveWindow() == window_; }, 10s));
  }

  // The launcher up, maximized, with its start page painted and presented.
  void OpenStartPage() {
    ASSERT_NO_FATAL_FAILURE(StartMaximized({}));
    ASSERT_TRUE(WaitUntil(
        [] {
          const HttpResponse beacons = HttpGet(Session::LauncherPort(), "/api/beacons");
          return beacons.status == 200 &&
                 beacons.body.find("\"first-paint\":[") != std::string::npos &&
                 beacons.body.find("\"first-paint\":[]") == std::string::npos;
        },
        30s))
        << "the start page was never painted";
    // The start page overflows the window as well.
    EXPECT_TRUE(WaitUntil([&] { return !AnyScrollBar(Picture()); }, 10s))
        << "the start page shows scroll bars";
  }

  // The launcher up, maximized, on the stand-in's page at `path`, shown.
  void OpenPage(const std::string& path) {
    ASSERT_NO_FATAL_FAILURE(StartMaximized({"--start-redirect", path}));
    ASSERT_TRUE(WaitUntil(
        [&] {
          const HttpResponse beacons = HttpGet(Session::LauncherPort(), "/api/beacons");
          return beacons.body.find("\"shown " + path + "\":[") != std::string::npos;
        },
        30s))
        << path << " was never shown";
  }

  // Where the long page last came to rest, as it reported it.
  struct ScrollPlace {
    int report = 0;
    int x = 0;
    int y = 0;
  };
  static std::optional<ScrollPlace> ScrollReport() {
    const std::string body = HttpGet(Session::LauncherPort(), "/api/beacons").body;
    static const std::string kKey = "\"shown /demo/scroll/at/";
    std::optional<ScrollPlace> latest;
    for (auto at = body.find(kKey); at != std::string::npos; at = body.find(kKey, at + 1)) {
      ScrollPlace place;
      if (std::sscanf(body.c_str() + at + kKey.size(), "%d/%d/%d", &place.report, &place.x,
                      &place.y) == 3 &&
          (!latest || place.report > latest->report))
        latest = place;
    }
    return latest;
  }
  // The first report after report number `after`.
  static std::optional<ScrollPlace> NextScrollReport(int after) {
    std::optional<ScrollPlace> next;
    WaitUntil(
        [&] {
          next = ScrollReport();
          return next && next->report > after;
        },
        10s);
    return next && next->report > after ? next : std::nullopt;
  }

  // What a person does without a mouse: Tab to the link, Return to follow it.
  void FollowStartPageLink(int tabs) {
    for (int i = 0; i < tabs; ++i) {
      UserInput().Key("Tab");
      std::this_thread::sleep_for(50ms);
    }
    UserInput().Key("Return");
  }

  // The picture after the wheel turned over `where` in both directions.
  Image PictureAfterWheel(Point where) {
    UserInput().Scroll(where, 5);
    UserInput().Scroll(where, -2);
    X().Sync();
    std::this_thread::sleep_for(500ms);
    return Picture();
  }

  Rect Client() { return X().Geometry(window_).value_or(Rect{}); }

  Process windowManager_;
  Process localApp_;
  Process launcher_;
  WindowId window_ = 0;
};

// So small that the frameset's frames and the plain-text document overflow.
class SmallWindowPagePresentationTest : public PagePresentationTest {
 protected:
  SessionOptions OptionsForSession() const override {
    SessionOptions options = PagePresentationTest::OptionsForSession();
    options.width = 400;
    options.height = 170;
    return options;
  }
};

TEST_F(PagePresentationTest, TheTallPageShowsNoScrollBars) {
  ASSERT_NO_FATAL_FAILURE(OpenStartPage());
  FollowStartPageLink(kTabsToTallPage);
  ASSERT_TRUE(WaitUntil([&] { return ShowsTallPageStripes(Picture()); }, 15s))
      << "the tall page did not open";
  std::this_thread::sleep_for(kSettleTime);

  const Image shown = Picture();
  EXPECT_TRUE(ShowsTallPageStripes(shown));
  EXPECT_FALSE(ScrollBarAlong(shown, Edge::kRight));
  EXPECT_FALSE(ScrollBarAlong(shown, Edge::kBottom));
}

// Hidden scroll bars leave the page scrollable: the wheel and the keys reach
// every part of it, and no bar is drawn on the way.
TEST_F(PagePresentationTest, ALongPageWithoutScrollBarsScrollsByWheelAndKeys) {
  ASSERT_NO_FATAL_FAILURE(OpenPage("/demo/scroll"));
  std::this_thread::sleep_for(kSettleTime);
  EXPECT_FALSE(AnyScrollBar(Picture()));
  EXPECT_FALSE(ScrollReport().has_value()) << "the page opened scrolled";

  const Rect area = Client();
  ASSERT_FALSE(area.empty());
  UserInput().Scroll({area.x + area.width / 2, area.y + area.height / 2}, 3);
  const auto wheeled = NextScrollReport(0);
  ASSERT_TRUE(wheeled.has_value()) << "the wheel did not scroll the page";
  EXPECT_GT(wheeled->y, 0);
  EXPECT_FALSE(AnyScrollBar(Picture())) << "scrolling drew a scroll bar";

  // Each key from where the one before left the page.
  struct Step {
    const char* key;
    bool (*moved)(const ScrollPlace& before, const ScrollPlace& after);
  };
  const Step steps[] = {
      {"End", [](const ScrollPlace&, const ScrollPlace& after) { return after.y > 7000; }},
      {"Home", [](const ScrollPlace&, const ScrollPlace& after) { return after.y == 0; }},
      {"Next",
       [](const ScrollPlace& before, const ScrollPlace& after) { return after.y > before.y; }},
      {"space",
       [](const ScrollPlace& before, const ScrollPlace& after) { return after.y > before.y; }},
      {"Down",
       [](const ScrollPlace& before, const ScrollPlace& after) { return after.y > before.y; }},
      {"Up",
       [](const ScrollPlace& before, const ScrollPlace& after) { return after.y < before.y; }},
      {"Prior",
       [](const ScrollPlace& before, const ScrollPlace& after) { return after.y < before.y; }},
      {"Right",
       [](const ScrollPlace& before, const ScrollPlace& after) { return after.x > before.x; }},
  };
  ScrollPlace place = *wheeled;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.key);
    UserInput().Key(step.key);
    const auto next = NextScrollReport(place.report);
    ASSERT_TRUE(next.has_value()) << "the key did not scroll the page";
    EXPECT_TRUE(step.moved(place, *next))
        << "from " << place.x << "," << place.y << " to " << next->x << "," << next->y;
    place = *next;
  }
  EXPECT_FALSE(AnyScrollBar(Picture())) << "scrolling drew a scroll bar";
}

TEST_F(SmallWindowPagePresentationTest, TheFramesetKeepsItsFramesScrollBars) {
  ASSERT_NO_FATAL_FAILURE(OpenStartPage());
  FollowStartPageLink(kTabsToFrameset);
  // The right frame reaches the window's right edge; its bar is the frame's own.
  ASSERT_TRUE(WaitUntil([&] { return ScrollBarAlong(Picture(), Edge::kRight); }, 15s))
      << "the frameset did not open with the right frame's scroll bar";
  std::this_thread::sleep_for(kSettleTime);
  EXPECT_TRUE(ScrollBarAlong(Picture(), Edge::kRight));
}

TEST_F(SmallWindowPagePresentationTest, ThePlainTextDocumentKeepsItsScrollBarAndScrolls) {
  ASSERT_NO_FATAL_FAILURE(OpenStartPage());
  FollowStartPageLink(kTabsToPlainText);
  ASSERT_TRUE(WaitUntil(
      [&] {
        const Image shown = Picture();
        return shown.FractionNear(kWhite, 8) > 0.7 && ScrollBarAlong(shown, Edge::kRight);
      },
      15s))
      << "the plain-text document did not open with a scroll bar";
  std::this_thread::sleep_for(kSettleTime);

  const Image shown = Picture();
  EXPECT_TRUE(ScrollBarAlong(shown, Edge::kRight));
  const Rect area = Client();
  ASSERT_FALSE(area.empty());
  EXPECT_GT(PictureAfterWheel({area.x + area.width - 6, area.y + area.height / 2})
                .FractionDifferent(shown, 8),
            0.001)
      << "the wheel did not scroll the document";
}

}  // namespace
}  // namespace ostrel::e2e
