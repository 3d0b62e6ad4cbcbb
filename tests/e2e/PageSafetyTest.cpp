// What a page can do to the launcher beyond showing itself, and what it must
// not take from the user: links for other programs leave the page running, a
// dead engine comes back, downloads ask first, new windows open beside the
// main one, and the local server is reached whatever the proxy settings.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "OstrelConstants.h"
#include "harness/LocalAppFixture.h"
#include "support/Http.h"
#include "support/Wait.h"

namespace ostrel::e2e {
namespace {

namespace fs = std::filesystem;

class PageSafetyTest : public LocalAppTest {
 protected:
  // The recorder as the handler of call links and web addresses.
  fs::path RegisterRecorder() {
    return LocalAppTest::RegisterRecorder(
        {"x-scheme-handler/callto", "x-scheme-handler/http", "x-scheme-handler/https"});
  }
  // Brings `target` to the front and presses `key` there once it has the focus;
  // false when the focus never comes.
  // The download bar along the window's foot: its own dark background.
  bool BarShown(WindowId window) {
    const Image image = X().Capture(window);
    const Rect foot{0, image.Bounds().height - 3, image.Bounds().width / 2, 2};
    return image.FractionNear(Rgb{45, 45, 45}, 40, foot) > 0.9;
  }
  // Whether the bar shows a download's progress (its trough's grey).
  bool BarRunning(WindowId window) {
    const Image image = X().Capture(window);
    const int height = image.Bounds().height;
    const Rect foot{image.Bounds().width / 2, height - 60, image.Bounds().width / 2, 60};
    return image.FractionNear(Rgb{0x5a, 0x5a, 0x5a}, 6, foot) > 0.01;
  }
  bool PressIn(WindowId target, const std::string& key) {
    X().Activate(target);
    if (!WaitUntil([&] { return X().StateOf(target).focused; }, 10s)) return false;
    UserInput().Key(key);
    return true;
  }
};

// A call link, and a local-file link whose rest is a call link, reach the
// desktop whole while the page stays: its scripts still run a while later and
// the history has no new entry.
TEST_F(PageSafetyTest, LinksForOtherProgramsLeaveThePageRunning) {
  for (const std::string link : {"call-link", "local-file-call-link"}) {
    SCOPED_TRACE(link);
    const fs::path record = RegisterRecorder();
    fs::remove(record);
    Process app = StartAppOn("/demo/page-kept", link);
    Process launcher = XSession().StartLauncher();
    ASSERT_NE(WaitForLauncherWindow(), 0U);
    EXPECT_TRUE(WaitUntil([&] { return ReadAll(record).find('\n') != std::string::npos; }, 20s))
        << "nothing reached the desktop";
    EXPECT_TRUE(WaitUntil([&] { return ShownCount("/demo/page-kept/alive/1/1") == 1; }, 10s))
        << "the page did not stay: " << Beacons();
    EXPECT_EQ(ShownCount("/demo/page-kept"), 1) << "the page was loaded again";
    EXPECT_EQ(ReadAll(record).substr(0, ReadAll(record).find('\n') + 1), "callto:+4930123456\n");
    EXPECT_TRUE(launcher.Running());
    launcher.Terminate();
    app.Terminate();
  }
}

// The web process ends (here: killed, as the kernel kills it when memory runs
// out): the page comes back in a new one, every time, and a second start in the
// middle of it finds a window that works.
TEST_F(PageSafetyTest, TheEnginesEndBringsThePageBackEveryTime) {
  Process app = StartAppOn("/demo/page-kept", "");
  Process launcher = XSession().StartLauncher();
  const WindowId window = WaitForLauncherWindow();
  ASSERT_NE(window, 0U);
  ASSERT_TRUE(WaitUntil([&] { return ShownCount("/demo/page-kept") == 1; }, 20s)) << Beacons();
  std::vector<pid_t> killed;
  const auto killEngine = [&] {
    const auto engine = WaitForValue([&] { return WebProcessOf(launcher, killed); }, 10s);
    if (!engine) return false;
    killed.push_back(*engine);
    return ::kill(*engine, SIGKILL) == 0;
  };
  std::string took;
  for (int round = 1; round <= 5; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(killEngine()) << "no web process found";
    const auto killedAt = Clock::now();
    EXPECT_TRUE(WaitUntil([&] { return ShownCount("/demo/page-kept") == round + 1; }, 3s))
        << "the page did not come back: " << Beacons();
    took +=
        " " + std::to_string(std::chrono::duration_cast<Millis>(Clock::now() - killedAt).count());
    EXPECT_TRUE(WaitUntil([&] { return !ShowsLogo(window); }, 3s));
    // A web process that ends within 2 s of showing the page again counts as a
    // failed restart, and the next one waits longer; these ends are each its own.
    std::this_thread::sleep_for(2500ms);
  }
  RecordProperty("page back after (ms)", took);
  std::printf("page back after (ms):%s\n", took.c_str());

  X().Iconify(window);
  ASSERT_TRUE(WaitUntil([&] { return X().StateOf(window).hidden; }, 10s));
  ASSERT_TRUE(killEngine());
  Process second = XSession().StartLauncher();
  EXPECT_EQ(second.Wait(20s), std::optional<int>(255));
  EXPECT_TRUE(WaitUntil([&] { return !X().StateOf(window).hidden; }, 10s)) << "not restored";
  EXPECT_TRUE(WaitUntil([&] { return ShownCount("/demo/page-kept") == 7; }, 5s)) << Beacons();
  EXPECT_TRUE(WaitUntil([&] { return !ShowsLogo(window); }, 5s));
  EXPECT_TRUE(launcher.Running());
}

// Proxies set for the whole session, as in many offices, pointing where nothing
// answers: the local server is still reached, directly.
TEST_F(PageSafetyTest, TheLocalServerIsReachedDirectlyWhateverTheProxySettings) {
  const std::string deadProxy = "http://127.0.0.1:9/";
  Process app = XSession().StartLocalApp();
  Process launcher = XSession().StartLauncher({{"http_proxy", deadProxy},
                                               {"HTTP_PROXY", deadProxy},
                                               {"https_proxy", deadProxy},
                                               {"all_proxy", deadProxy},
                                               {"no_proxy", "example.com"}});
  ASSERT_NE(WaitForLauncherWindow(), 0U);
  EXPECT_TRUE(WaitUntil([&] { return ShownCount("/") >= 1; }, 20s))
      << "the start page never came: " << Beacons();
}

// Files under the session's folders whose name contains `part`, logs aside.
std::vector<fs::path> FilesNamed(const fs::path& root, const std::string& part) {
  std::vector<fs::path> found;
  for (const auto& entry :
       fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied)) {
    if (entry.path().filename().string().find(part) != std::string::npos &&
        entry.path().string().find("/logs/") == std::string::npos)
      found.push_back(entry.path());
  }
  return found;
}

constexpr const char* kSaveDialogTitle = "Save Download";

// An attachment opens the save dialog, and only its answer writes: saved once,
// offered again and cancelled, the first file is still whole; the window's
// title stays the launcher's (the bar at its foot says what happened).
TEST_F(PageSafetyTest, ADownloadIsWrittenOnlyWhereTheSaveDialogSays) {
  Process app = StartAppOn("/demo/download", "download-attachment");
  Process launcher = XSession().StartLauncher();
  const WindowId window = WaitForLauncherWindow();
  ASSERT_NE(window, 0U);
  const auto dialog = X().WaitForWindow(kSaveDialogTitle, 20s);
  ASSERT_TRUE(dialog) << "no save dialog";
  EXPECT_TRUE(FilesNamed(XSession().Root(), "report").empty()) << "written before the answer";
  ASSERT_TRUE(PressIn(*dialog, "Return"));
  const fs::path saved = XSession().Home() / "report.txt";
  EXPECT_TRUE(WaitUntil([&] { return ReadAll(saved) == "Quarterly report\n1 2 3\n"; }, 10s));
  EXPECT_TRUE(WaitUntil([&] { return BarShown(window); }, 10s)) << "the bar says nothing";
  EXPECT_EQ(X().Title(window), Session::LauncherTitle());

  // The same attachment again, cancelled this time.
  ASSERT_TRUE(PressIn(window, "d"));
  const auto second = X().WaitForWindow(kSaveDialogTitle, 20s);
  ASSERT_TRUE(second) << "no second save dialog";
  ASSERT_TRUE(PressIn(*second, "Escape"));
  EXPECT_TRUE(WaitUntil([&] { return X().CountWindows(kSaveDialogTitle) == 0; }, 10s));
  std::this_thread::sleep_for(1s);
  EXPECT_EQ(ReadAll(saved), "Quarterly report\n1 2 3\n");
  EXPECT_EQ(FilesNamed(XSession().Root(), "report"), std::vector<fs::path>{saved});
  EXPECT_EQ(X().Title(window), Session::LauncherTitle());
  EXPECT_TRUE(launcher.Running());
}

// A file of the proposed name is replaced only once the dialog's own question
// has been answered with yes: declined, it keeps its bytes.
TEST_F(PageSafetyTest, AnExistingFileIsReplacedOnlyAfterTheDialogsQuestion) {
  const fs::path existing = XSession().Home() / "report.txt";
  std::ofstream(existing) << "my own notes\n";
  Process app = StartAppOn("/demo/download", "download-attachment");
  Process launcher = XSession().StartLauncher();
  const WindowId window = WaitForLauncherWindow();
  ASSERT_NE(window, 0U);
  // The dialog's question: a third window of the launcher over the dialog.
  const auto question = [&](WindowId dialog) -> std::optional<WindowId> {
    for (const WindowId each : X().WindowsOfPid(launcher.Pid()))
      if (each != window && each != dialog) return each;
    return std::nullopt;
  };

  const auto dialog = X().WaitForWindow(kSaveDialogTitle, 20s);
  ASSERT_TRUE(dialog) << "no save dialog";
  ASSERT_TRUE(PressIn(*dialog, "Return"));
  auto asked = WaitForValue([&] { return question(*dialog); }, 10s);
  ASSERT_TRUE(asked) << "saved over the file without asking";
  ASSERT_TRUE(PressIn(*asked, "Escape"));  // no: back in the dialog
  ASSERT_TRUE(WaitUntil([&] { return !X().IsClient(*asked); }, 10s));
  ASSERT_TRUE(PressIn(*dialog, "Escape"));  // and cancelled
  EXPECT_TRUE(WaitUntil([&] { return X().CountWindows(kSaveDialogTitle) == 0; }, 10s));
  std::this_thread::sleep_for(1s);
  EXPECT_EQ(ReadAll(existing), "my own notes\n");

  ASSERT_TRUE(PressIn(window, "d"));
  const auto again = X().WaitForWindow(kSaveDialogTitle, 20s);
  ASSERT_TRUE(again) << "no second save dialog";
  ASSERT_TRUE(PressIn(*again, "Return"));
  asked = WaitForValue([&] { return question(*again); }, 10s);
  ASSERT_TRUE(asked) << "saved over the file without asking";
  ASSERT_TRUE(PressIn(*asked, "Return"));  // yes, replace it
  EXPECT_TRUE(WaitUntil([&] { return ReadAll(existing) == "Quarterly report\n1 2 3\n"; }, 10s));
}

// A suggested name with folder parts and a leading dot becomes a plain name in
// the proposed folder; nothing lands anywhere before the dialog is answered.
TEST_F(PageSafetyTest, ASuggestedNameCannotChooseTheFolder) {
  Process app = StartAppOn("/demo/download", "download-planted");
  Process launcher = XSession().StartLauncher();
  const WindowId window = WaitForLauncherWindow();
  ASSERT_NE(window, 0U);
  const auto dialog = X().WaitForWindow(kSaveDialogTitle, 20s);
  ASSERT_TRUE(dialog) << "no save dialog";
  EXPECT_TRUE(FilesNamed(XSession().Root(), "planted").empty()) << "written before the answer";
  ASSERT_TRUE(PressIn(*dialog, "Return"));
  EXPECT_TRUE(WaitUntil(
      [&] { return fs::exists(XSession().Home() / "planted.desktop") && !BarRunning(window); },
      10s));
  EXPECT_EQ(FilesNamed(XSession().Root(), "planted"),
            std::vector<fs::path>{XSession().Home() / "planted.desktop"});
}

// A script's window.open gives a second window of the launcher that the opener
// writes into and reaches through window.opener; its window.close() closes it
// alone.
TEST_F(PageSafetyTest, WindowOpenGivesASecondWindowThatClosesAlone) {
  Process app = StartAppOn("/demo/new-window", "");
  Process launcher = XSession().StartLauncher();
  const WindowId window = WaitForLauncherWindow();
  ASSERT_NE(window, 0U);
  ASSERT_TRUE(WaitUntil([&] { return ShownCount("/demo/new-window") == 1; }, 20s)) << Beacons();
  ASSERT_TRUE(PressIn(window, "o"));
  const auto report = X().WaitForWindow("Written report", 20s);
  ASSERT_TRUE(report) << "no second window";
  EXPECT_NE(*report, window);
  EXPECT_EQ(X().Pid(*report), std::optional<pid_t>(launcher.Pid()));
  EXPECT_TRUE(WaitUntil([&] { return ShownCount("/demo/new-window/opener-seen") == 1; }, 10s))
      << "the written window did not reach its opener: " << Beacons();
  // The written page closes its window after 1.5 s.
  EXPECT_TRUE(WaitUntil([&] { return !X().IsClient(*report); }, 10s)) << "not closed";
  std::this_thread::sleep_for(500ms);
  EXPECT_TRUE(launcher.Running()) << "ended with " << launcher.FinalStatus().value_or(-1);
  EXPECT_TRUE(X().IsClient(window));
  EXPECT_EQ(ShownCount("/demo/new-window"), 1) << "the opener was loaded again";
}

// A link with target=_blank to the local application opens in a second window;
// one to another site goes to the desktop's web browser and opens no window.
TEST_F(PageSafetyTest, NewWindowLinksOpenBesideOrInTheDesktopsBrowser) {
  const fs::path record = RegisterRecorder();
  Process app = StartAppOn("/demo/new-window", "");
  Process launcher = XSession().StartLauncher();
  const WindowId window = WaitForLauncherWindow();
  ASSERT_NE(window, 0U);
  ASSERT_TRUE(WaitUntil([&] { return ShownCount("/demo/new-window") == 1; }, 20s)) << Beacons();
  ASSERT_TRUE(PressIn(window, "b"));
  EXPECT_TRUE(WaitUntil([&] { return ShownCount("/demo/close") == 1; }, 20s)) << Beacons();
  EXPECT_TRUE(WaitUntil([&] { return X().WindowsOfPid(launcher.Pid()).size() == 2; }, 10s))
      << "no second window";

  ASSERT_TRUE(PressIn(window, "x"));
  EXPECT_TRUE(WaitUntil([&] { return ReadAll(record).find('\n') != std::string::npos; }, 20s))
      << "the desktop's browser got nothing";
  EXPECT_EQ(ReadAll(record), "http://www.example.com/\n");
  std::this_thread::sleep_for(1s);
  EXPECT_EQ(X().WindowsOfPid(launcher.Pid()).size(), 2U);
  EXPECT_EQ(ShownCount("/demo/new-window"), 1) << "the opener was replaced";
  EXPECT_TRUE(launcher.Running());

  // The engine ends: the second window, which has nothing left to show, goes;
  // the main window shows its page again.
  std::vector<pid_t> engines;
  while (const auto engine = WebProcessOf(launcher, engines)) engines.push_back(*engine);
  ASSERT_FALSE(engines.empty());
  for (const pid_t engine : engines) ::kill(engine, SIGKILL);
  EXPECT_TRUE(WaitUntil([&] { return X().WindowsOfPid(launcher.Pid()).size() == 1; }, 10s));
  EXPECT_TRUE(WaitUntil([&] { return ShownCount("/demo/new-window") == 2; }, 10s)) << Beacons();
  EXPECT_TRUE(launcher.Running());
}

// A transfer that breaks off says so in the bar at the window's foot (the title
// stays the launcher's) and leaves no partial file.
TEST_F(PageSafetyTest, ABrokenDownloadSaysItWasNotSaved) {
  Process app = StartAppOn("/demo/download", "download-broken");
  Process launcher = XSession().StartLauncher();
  const WindowId window = WaitForLauncherWindow();
  ASSERT_NE(window, 0U);
  const auto dialog = X().WaitForWindow(kSaveDialogTitle, 20s);
  ASSERT_TRUE(dialog) << "no save dialog";
  ASSERT_TRUE(PressIn(*dialog, "Return"));
  EXPECT_TRUE(WaitUntil([&] { return BarShown(window) && !BarRunning(window); }, 20s))
      << "the bar does not say it ended";
  EXPECT_EQ(X().Title(window), Session::LauncherTitle());
  EXPECT_TRUE(FilesNamed(XSession().Root(), "broken").empty());
}

// The context menu's "Open Link in New Window" on a link of the local
// application opens it in a second window, the opener staying as it was.
TEST_F(PageSafetyTest, TheContextMenusNewWindowItemOpensASecondWindow) {
  Process app = StartAppOn("/demo/new-window", "");
  Process launcher = XSession().StartLauncher();
  const WindowId window = WaitForLauncherWindow();
  ASSERT_NE(window, 0U);
  ASSERT_TRUE(WaitUntil([&] { return ShownCount("/demo/new-window") == 1; }, 20s)) << Beacons();
  ASSERT_TRUE(PressIn(window, "f"));  // the page puts the focus on its plain link
  UserInput().Key("Menu");            // the context menu of the focused link
  // The menu is no managed window to wait for; its mnemonic W picks the item.
  std::this_thread::sleep_for(1500ms);
  UserInput().Key("w");
  EXPECT_TRUE(WaitUntil([&] { return ShownCount("/demo/form") == 1; }, 20s)) << Beacons();
  EXPECT_TRUE(WaitUntil([&] { return X().WindowsOfPid(launcher.Pid()).size() == 2; }, 10s))
      << "no second window";
  EXPECT_EQ(ShownCount("/demo/new-window"), 1) << "the opener was replaced";
}

}  // namespace
}  // namespace ostrel::e2e
