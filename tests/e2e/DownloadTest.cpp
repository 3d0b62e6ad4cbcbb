// Downloads as a page can misuse them and as a person follows them: what is at
// the chosen name (a link too) is replaced itself and only by a whole file; a
// long name keeps its extension; a slow download shows its progress at the foot
// of the window, can be stopped there or by closing, and leaves nothing behind;
// a page raising many downloads gets one dialog at a time and one question; the
// window's title stays the launcher's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <utility>

#include "OstrelConstants.h"
#include "harness/LocalAppFixture.h"
#include "support/Wait.h"

namespace ostrel::e2e {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSaveDialogTitle = "Save Download";
constexpr const char* kBurstQuestionTitle = "Several downloads";
// The bar's progress: its own colours, the same in every theme.
constexpr Rgb kProgressFill{0x35, 0x84, 0xe4};
constexpr Rgb kProgressTrough{0x5a, 0x5a, 0x5a};
constexpr int kTolerance = 24;
// The rows of the window the bar may take, from its foot.
constexpr int kBarHeight = 120;

// What the progress bar at the window's foot shows: its filled part and where
// it lies.
struct ShownProgress {
  double fraction = 0;
  Rect bounds;
};

class DownloadTest : public LocalAppTest {
 protected:
  bool PressIn(WindowId target, const std::string& key, unsigned modifiers = kNoModifier) {
    X().Activate(target);
    if (!WaitUntil([&] { return X().StateOf(target).focused; }, 10s)) return false;
    UserInput().Key(key, modifiers);
    return true;
  }

  // A window of the launcher other than those in `known`.
  std::optional<WindowId> OtherWindow(const Process& launcher, std::vector<WindowId> known) {
    for (const WindowId each : X().WindowsOfPid(launcher.Pid()))
      if (std::find(known.begin(), known.end(), each) == known.end()) return each;
    return std::nullopt;
  }

  // The progress bar in the download bar, read from the window's pixels: the
  // longest run of its two colours along a row, and the rows that share it.
  std::optional<ShownProgress> Progress(WindowId window) {
    const Image image = X().Capture(window);
    const int width = image.Bounds().width;
    const int height = image.Bounds().height;
    const auto inBar = [&](int x, int y) {
      const Rgb pixel = image.at(x, y);
      return pixel.Distance(kProgressFill) <= kTolerance ||
             pixel.Distance(kProgressTrough) <= kTolerance / 2;
    };
    // A bar 160 pixels long, not stray pixels of text or buttons.
    constexpr int kShortestBar = 120;
    int left = -1, right = -1, upper = -1, lower = -1;
    for (int y = std::max(0, height - kBarHeight); y < height; ++y) {
      for (int x = 0; x < width;) {
        int end = x;
        while (end < width && inBar(end, y)) ++end;
        if (end - x >= kShortestBar) {
          if (upper < 0) {
            left = x;
            right = end - 1;
            upper = y;
          }
          if (std::abs(x - left) <= 2 && std::abs(end - 1 - right) <= 2) lower = y;
        }
        x = end + 1;
      }
    }
    if (upper < 0) return std::nullopt;
    int filled = 0, total = 0;
    for (int y = upper; y <= lower; ++y)
      for (int x = left; x <= right; ++x) {
        ++total;
        filled += image.at(x, y).Distance(kProgressFill) <= kTolerance ? 1 : 0;
      }
    return ShownProgress{static_cast<double>(filled) / total,
                         Rect{left, upper, right - left + 1, lower - upper + 1}};
  }

  // Presses the Cancel button beside the progress bar.
  void PressCancel(WindowId window, const ShownProgress& shown) {
    const auto frame = X().Geometry(window);
    ASSERT_TRUE(frame);
    UserInput().Click(Point{frame->x + shown.bounds.x + shown.bounds.width + 10 + 12,
                            frame->y + shown.bounds.y + shown.bounds.height / 2});
  }

  // The launcher on the download demo, the attachment `id` asked for, its save
  // dialog answered with Return (and a replace question, if one comes, too).
  struct Started {
    Process app;
    Process launcher;
    WindowId window = 0;
  };
  void StartSaving(Started& started, const std::string& id, bool replace) {
    started.app = StartAppOn("/demo/download", id);
    started.launcher = XSession().StartLauncher();
    started.window = WaitForLauncherWindow();
    ASSERT_NE(started.window, 0U);
    const auto dialog = X().WaitForWindow(kSaveDialogTitle, 20s);
    ASSERT_TRUE(dialog) << "no save dialog";
    ASSERT_TRUE(PressIn(*dialog, "Return"));
    if (!replace) return;
    const auto asked = WaitForValue(
        [&] {
          return OtherWindow(started.launcher, {started.window, *dialog});
        },
        10s);
    ASSERT_TRUE(asked) << "no question before replacing";
    ASSERT_TRUE(PressIn(*asked, "Return"));
  }

  // Names in `folder` from a download: the engine's and our own temporaries too.
  static std::vector<std::string> Leftovers(const fs::path& folder, const std::string& keep) {
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(folder)) {
      const std::string name = entry.path().filename();
      if (name != keep && (name.find("slow") != std::string::npos ||
                           name.find(".ostrel-download") != std::string::npos ||
                           name.find(".wkdownload") != std::string::npos))
        left.push_back(name);
    }
    return left;
  }
};

// A symbolic link at the chosen name, to a file outside or to nothing, with
// Replace chosen: the link itself gives way to the downloaded file; what it
// pointed to is untouched and nothing is made at a dangling link's target. The
// window's title stays the launcher's throughout.
TEST_F(DownloadTest, ALinkAtTheChosenNameIsReplacedItselfNeverWrittenThrough) {
  for (const bool dangling : {false, true}) {
    SCOPED_TRACE(dangling ? "dangling link" : "link to a file");
    const fs::path outside = XSession().Root() / "outside";
    fs::create_directories(outside);
    const fs::path victim = outside / (dangling ? "absent.txt" : "victim.txt");
    fs::remove(victim);
    if (!dangling) std::ofstream(victim) << "victim's own bytes\n";
    const fs::path link = XSession().Home() / "target.txt";
    fs::remove(link);
    fs::create_symlink(victim, link);

    Started started;
    StartSaving(started, "download-target", /*replace=*/true);
    EXPECT_TRUE(WaitUntil([&] { return !fs::is_symlink(link) && fs::exists(link); }, 20s))
        << "the link is still there";
    EXPECT_EQ(ReadAll(link), "downloaded target\n");
    if (dangling) {
      EXPECT_FALSE(fs::exists(victim)) << "a file was made at the link's target";
    } else {
      EXPECT_EQ(ReadAll(victim), "victim's own bytes\n");
    }
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(X().Title(started.window), Session::LauncherTitle());
    EXPECT_TRUE(Leftovers(XSession().Home(), "").empty());
    started.launcher.Terminate();
    started.app.Terminate();
    fs::remove(link);
  }
}

// A suggested name of 300 characters plus ".pdf" is saved, shortened so that
// the engine's temporary name fits too, with ".pdf" kept.
TEST_F(DownloadTest, AVeryLongNameIsSavedWithItsExtensionKept) {
  Started started;
  StartSaving(started, "download-long-name", /*replace=*/false);
  const fs::path saved = XSession().Home() / (std::string(240, 'a') + ".pdf");
  EXPECT_TRUE(WaitUntil([&] { return fs::exists(saved); }, 20s)) << "not saved";
  EXPECT_EQ(ReadAll(saved), "%PDF-1.4\n%%EOF\n");
}

// A slow download replacing a file shows a bar at the window's foot whose
// progress advances while the title stays; Cancel there stops it: the old file
// keeps its bytes and nothing else is left.
TEST_F(DownloadTest, ASlowDownloadShowsItsProgressAndCancelLeavesTheOldFile) {
  const fs::path existing = XSession().Home() / "slow.bin";
  std::ofstream(existing) << "the old file\n";
  Started started;
  StartSaving(started, "download-slow", /*replace=*/true);
  const auto first = WaitForValue(
      [&]() -> std::optional<ShownProgress> {
        auto shown = Progress(started.window);
        if (shown && shown->fraction > 0.01) return shown;
        return std::nullopt;
      },
      20s);
  ASSERT_TRUE(first) << "no progress shown";
  EXPECT_TRUE(WaitUntil(
      [&] {
        const auto later = Progress(started.window);
        return later && later->fraction > first->fraction + 0.03;
      },
      15s))
      << "the progress did not advance from " << first->fraction;
  EXPECT_EQ(X().Title(started.window), Session::LauncherTitle());
  EXPECT_EQ(ReadAll(existing), "the old file\n") << "replaced before the download was whole";

  const auto shown = Progress(started.window);
  ASSERT_TRUE(shown);
  PressCancel(started.window, *shown);
  EXPECT_TRUE(WaitUntil([&] { return !Progress(started.window).has_value(); }, 10s))
      << "still running; the bar at " << shown->bounds.x << "," << shown->bounds.y << " "
      << shown->bounds.width << "x" << shown->bounds.height;
  std::this_thread::sleep_for(1s);
  EXPECT_EQ(ReadAll(existing), "the old file\n");
  EXPECT_TRUE(Leftovers(XSession().Home(), "slow.bin").empty());
  EXPECT_TRUE(started.launcher.Running());
}

// The keyboard reaches a running download's Cancel: F6 from the page to the
// bar, F6 back to the page, Shift+F6 to the bar again, and Space there stops
// the download as a click does.
TEST_F(DownloadTest, F6ReachesTheDownloadBarsCancelFromThePage) {
  const fs::path existing = XSession().Home() / "slow.bin";
  std::ofstream(existing) << "the old file\n";
  Started started;
  StartSaving(started, "download-slow", /*replace=*/true);
  ASSERT_TRUE(WaitUntil([&] { return Progress(started.window).has_value(); }, 20s))
      << "no progress shown";
  ASSERT_TRUE(PressIn(started.window, "F6"));
  for (const auto& [key, modifiers] : {std::pair<const char*, unsigned>{"F6", kNoModifier},
                                       {"F6", kShift},
                                       {"space", kNoModifier}}) {
    UserInput().Key(key, modifiers);
  }
  EXPECT_TRUE(WaitUntil([&] { return !Progress(started.window).has_value(); }, 10s))
      << "the download still runs";
  std::this_thread::sleep_for(1s);
  EXPECT_EQ(ReadAll(existing), "the old file\n");
  EXPECT_TRUE(Leftovers(XSession().Home(), "slow.bin").empty());
  EXPECT_TRUE(started.launcher.Running());
}

// Closing the window while a download runs asks: "Keep downloading" keeps the
// window and the download; "Stop downloading" ends the launcher and leaves
// nothing of the download.
TEST_F(DownloadTest, ClosingDuringADownloadAsksAndStoppingLeavesNothing) {
  Started started;
  StartSaving(started, "download-slow", /*replace=*/false);
  ASSERT_TRUE(WaitUntil([&] { return Progress(started.window).has_value(); }, 20s))
      << "no progress shown";
  const WindowId window = started.window;
  const auto questionUp = [&] {
    const auto active = X().ActiveWindow();
    return active.has_value() && active != window &&
           X().Pid(*active) == std::optional<pid_t>(started.launcher.Pid());
  };
  const auto closeWindow = [&] {
    X().Activate(window);
    WaitUntil([&] { return X().ActiveWindow() == window; }, 10s);
    X().Close(window);
  };

  closeWindow();
  ASSERT_TRUE(WaitUntil(questionUp, 10s)) << "no question";
  UserInput().Key("Escape");  // keep downloading
  EXPECT_TRUE(WaitUntil([&] { return !questionUp(); }, 10s));
  EXPECT_EQ(started.launcher.Wait(1s), std::nullopt) << "the launcher ended";
  const auto before = Progress(window);
  ASSERT_TRUE(before) << "the download stopped";
  EXPECT_TRUE(WaitUntil(
      [&] {
        const auto later = Progress(window);
        return later && later->fraction > before->fraction;
      },
      10s))
      << "the download did not go on";

  closeWindow();
  ASSERT_TRUE(WaitUntil(questionUp, 10s)) << "no question";
  UserInput().Key("s", kAlt);  // stop downloading
  EXPECT_EQ(started.launcher.Wait(10s), std::optional<int>(0))
      << XSession().LogText(started.launcher);
  std::this_thread::sleep_for(500ms);
  EXPECT_TRUE(Leftovers(XSession().Home(), "").empty());
}

// A second window the page opened has the download bar too: its slow download
// shows its progress there. Closing that window leaves the download running
// (as a browser's closed tab does), now in the main window's bar, whose Cancel
// stops it and leaves nothing.
TEST_F(DownloadTest, ASecondWindowsDownloadShowsItsBarAndOutlivesTheWindow) {
  Process app = StartAppOn("/demo/download", "");
  Process launcher = XSession().StartLauncher();
  const WindowId window = WaitForLauncherWindow();
  ASSERT_NE(window, 0U);
  ASSERT_TRUE(WaitUntil([&] { return ShownCount("/demo/download") == 1; }, 20s)) << Beacons();
  ASSERT_TRUE(PressIn(window, "w"));
  const auto second = WaitForValue([&] { return OtherWindow(launcher, {window}); }, 20s);
  ASSERT_TRUE(second) << "no second window";
  ASSERT_TRUE(WaitUntil([&] { return ShownCount("/demo/download") == 2; }, 20s)) << Beacons();
  ASSERT_TRUE(PressIn(*second, "s"));
  const auto dialog = X().WaitForWindow(kSaveDialogTitle, 20s);
  ASSERT_TRUE(dialog) << "no save dialog";
  ASSERT_TRUE(PressIn(*dialog, "Return"));
  const auto first = WaitForValue(
      [&]() -> std::optional<ShownProgress> {
        auto shown = Progress(*second);
        if (shown && shown->fraction > 0.01) return shown;
        return std::nullopt;
      },
      20s);
  ASSERT_TRUE(first) << "no progress shown in the second window";
  EXPECT_FALSE(Progress(window).has_value()) << "shown in the main window too";

  X().Close(*second);
  ASSERT_TRUE(WaitUntil([&] { return !OtherWindow(launcher, {window}).has_value(); }, 10s))
      << "the second window stayed";
  const auto moved = WaitForValue([&] { return Progress(window); }, 10s);
  ASSERT_TRUE(moved) << "the download is not shown in the main window";
  EXPECT_GE(moved->fraction, first->fraction - 0.01);
  EXPECT_TRUE(WaitUntil(
      [&] {
        const auto later = Progress(window);
        return later && later->fraction > moved->fraction + 0.02;
      },
      15s))
      << "the download did not go on";
  const auto shown = Progress(window);
  ASSERT_TRUE(shown);
  PressCancel(window, *shown);
  EXPECT_TRUE(WaitUntil([&] { return !Progress(window).has_value(); }, 10s)) << "still running";
  std::this_thread::sleep_for(1s);
  EXPECT_TRUE(Leftovers(XSession().Home(), "").empty());
  EXPECT_TRUE(launcher.Running());
}

// A page raising six downloads at once: one save dialog at a time, and after
// the first the page's question comes, once; Block ends the rest unasked.
TEST_F(DownloadTest, APageRaisingManyDownloadsGetsOneDialogAndOneQuestion) {
  Process app = StartAppOn("/demo/download/burst", "");
  Process launcher = XSession().StartLauncher();
  const WindowId window = WaitForLauncherWindow();
  ASSERT_NE(window, 0U);
  const auto dialog = X().WaitForWindow(kSaveDialogTitle, 20s);
  ASSERT_TRUE(dialog) << "no save dialog";
  std::this_thread::sleep_for(2s);
  EXPECT_EQ(X().CountWindows(kSaveDialogTitle), 1) << "dialogs stacked";
  EXPECT_EQ(X().CountWindows(kBurstQuestionTitle), 0) << "asked over the save dialog";
  ASSERT_TRUE(PressIn(*dialog, "Escape"));

  const auto question = X().WaitForWindow(kBurstQuestionTitle, 10s);
  ASSERT_TRUE(question) << "the page's downloads were not asked about";
  EXPECT_EQ(X().CountWindows(kSaveDialogTitle), 0);
  ASSERT_TRUE(PressIn(*question, "b", kAlt));  // Block
  EXPECT_TRUE(WaitUntil([&] { return X().CountWindows(kBurstQuestionTitle) == 0; }, 10s));
  std::this_thread::sleep_for(2s);
  EXPECT_EQ(X().CountWindows(kSaveDialogTitle), 0) << "a blocked download asked again";
  EXPECT_EQ(X().CountWindows(kBurstQuestionTitle), 0) << "asked twice";
  EXPECT_EQ(X().Title(window), Session::LauncherTitle());
  EXPECT_TRUE(launcher.Running());
}

}  // namespace
}  // namespace ostrel::e2e
