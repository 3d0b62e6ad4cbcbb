// What the window asks or offers when a page needs the user: a page that stops
// answering, a page that asks for a permission.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>

#include "harness/LocalAppFixture.h"
#include "support/Wait.h"

namespace ostrel::e2e {
namespace {

namespace fs = std::filesystem;

class HostPromptsTest : public LocalAppTest {
 protected:
  // A dialog of the launcher's on the screen, if one is.
  std::optional<WindowId> DialogOf(const Process& launcher) {
    for (const WindowId window : X().WindowsOfPid(launcher.Pid())) {
      const auto types = X().WindowTypes(window);
      if (X().IsMappedViewable(window) &&
          std::find(types.begin(), types.end(), "_NET_WM_WINDOW_TYPE_DIALOG") != types.end())
        return window;
    }
    return std::nullopt;
  }
  int DialogCount(const Process& launcher) {
    int count = 0;
    for (const WindowId window : X().WindowsOfPid(launcher.Pid())) {
      const auto types = X().WindowTypes(window);
      if (X().IsMappedViewable(window) &&
          std::find(types.begin(), types.end(), "_NET_WM_WINDOW_TYPE_DIALOG") != types.end())
        ++count;
    }
    return count;
  }
  bool PressIn(WindowId target, const std::string& key, unsigned modifiers = kNoModifier) {
    X().Activate(target);
    if (!WaitUntil([&] { return X().StateOf(target).focused; }, 10s)) return false;
    UserInput().Key(key, modifiers);
    return true;
  }
};

// A script that never ends: after about 10 s the launcher asks, "Reload" ends
// the web process, and the page comes back and answers keys again.
TEST_F(HostPromptsTest, AHungPageIsOfferedAReloadThatBringsItBack) {
  Process app = StartAppOn("/demo/hung", "");
  Process launcher = XSession().StartLauncher();
  const WindowId window = WaitForLauncherWindow();
  ASSERT_NE(window, 0U);
  ASSERT_TRUE(WaitUntil([&] { return ShownCount("/demo/hung") == 1; }, 20s)) << Beacons();
  ASSERT_TRUE(PressIn(window, "a"));
  ASSERT_TRUE(WaitUntil([&] { return ShownCount("/demo/hung/key/a") == 1; }, 10s)) << Beacons();
  ASSERT_TRUE(PressIn(window, "h"));
  const auto hungAt = Clock::now();
  // The engine notices only what the page leaves unanswered: keys go on coming.
  std::optional<WindowId> dialog;
  ASSERT_TRUE(WaitUntil(
      [&] {
        dialog = DialogOf(launcher);
        if (!dialog && X().StateOf(window).focused) UserInput().Key("b");
        return dialog.has_value();
      },
      25s, 500ms))
      << "no question";
  const auto askedAfter = std::chrono::duration_cast<Millis>(Clock::now() - hungAt).count();
  RecordProperty("asked after (ms)", std::to_string(askedAfter));
  EXPECT_GE(askedAfter, 8000);
  EXPECT_EQ(X().Title(*dialog), "Ostrel");
  ASSERT_TRUE(PressIn(*dialog, "r", kAlt));
  EXPECT_TRUE(WaitUntil([&] { return ShownCount("/demo/hung") == 2; }, 10s))
      << "the page did not come back: " << Beacons();
  EXPECT_TRUE(WaitUntil([&] { return !DialogOf(launcher).has_value(); }, 5s));
  EXPECT_TRUE(WaitUntil([&] { return !ShowsLogo(window); }, 5s));
  ASSERT_TRUE(PressIn(window, "c"));
  EXPECT_TRUE(WaitUntil([&] { return ShownCount("/demo/hung/key/c") == 1; }, 10s))
      << "the page does not answer: " << Beacons();
  EXPECT_TRUE(launcher.Running());
}

// The page's file input opens the launcher's chooser, which offers the input's
// accept list (extensions and types in one filter) beside "All files".
TEST_F(HostPromptsTest, AFileInputOpensTheLaunchersChooser) {
  Process app = StartAppOn("/demo/file-chooser", "");
  Process launcher = XSession().StartLauncher();
  const WindowId window = WaitForLauncherWindow();
  ASSERT_NE(window, 0U);
  ASSERT_TRUE(WaitUntil([&] { return ShownCount("/demo/file-chooser") == 1; }, 20s)) << Beacons();
  ASSERT_TRUE(PressIn(window, "u"));
  const auto chooser = X().WaitForWindow("Open Files", 20s);
  ASSERT_TRUE(chooser.has_value()) << "no chooser of the launcher's";
  UserInput().Key("Escape");
  EXPECT_TRUE(WaitUntil([&] { return X().CountWindows("Open Files") == 0; }, 10s));
  EXPECT_TRUE(launcher.Running());
}

// The launcher's own texts follow the desktop's language: with the desktop in
// German (LANGUAGE over a UTF-8 locale, or a German locale itself) the
// chooser it opens for a file input is titled in German; in English as
// written. The window's own title stays "Ostrel".
TEST_F(HostPromptsTest, TheLaunchersTextsFollowTheDesktopsLanguage) {
  // A German locale made from the system's locale sources into a folder of
  // the test's own: few machines have one generated (scripts/install-deps.sh).
  const fs::path locales = XSession().Root() / "locales";
  fs::create_directories(locales);
  Process made = XSession().Start(
      {"localedef", "-i", "de_DE", "-f", "UTF-8", (locales / "de_DE.UTF-8").string()});
  ASSERT_EQ(made.Wait(120s), std::optional<int>(0))
      << "no German locale could be made (the locales package's sources?)";
  const struct {
    const char* name;
    EnvOverrides env;
    const char* chooserTitle;
  } rows[] = {
      {"English",
       {{"LANG", "C.UTF-8"}, {"LC_ALL", std::nullopt}, {"LANGUAGE", std::nullopt}},
       "Open Files"},
      {"LANGUAGE=de",
       {{"LANG", "C.UTF-8"}, {"LC_ALL", std::nullopt}, {"LANGUAGE", "de"}},
       "Dateien \xC3\xB6"
       "ffnen"},
      {"LANG=de_DE.UTF-8",
       {{"LANG", "de_DE.UTF-8"},
        {"LC_ALL", std::nullopt},
        {"LANGUAGE", std::nullopt},
        {"LOCPATH", locales.string()}},
       "Dateien \xC3\xB6"
       "ffnen"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Process app = StartAppOn("/demo/file-chooser", "");
    Process launcher = XSession().StartLauncher(row.env);
    const WindowId window = WaitForLauncherWindow();
    ASSERT_NE(window, 0U);
    EXPECT_EQ(X().Title(window), "Ostrel");
    ASSERT_TRUE(WaitUntil([&] { return ShownCount("/demo/file-chooser") == 1; }, 20s)) << Beacons();
    ASSERT_TRUE(PressIn(window, "u"));
    const auto chooser = X().WaitForWindow(row.chooserTitle, 20s);
    EXPECT_TRUE(chooser.has_value()) << "no chooser titled " << row.chooserTitle;
    if (chooser) {
      UserInput().Key("Escape");
      EXPECT_TRUE(WaitUntil([&] { return X().CountWindows(row.chooserTitle) == 0; }, 10s));
    }
    EXPECT_TRUE(launcher.Running());
    launcher.Terminate();
    app.Terminate();
  }
}

// Closing asks the page, the user stays, then the page is printed: by its own
// script from a key (its web process waits for the print dialog, and the engine
// counts it as not answering) or by the launcher's Ctrl+P. The launcher keeps
// running through the dialog and after it.
TEST_F(HostPromptsTest, PrintingAfterStayingOnThePageKeepsTheLauncher) {
  const struct {
    const char* key;
    unsigned modifiers;
  } prints[] = {{"F2", kNoModifier}, {"p", kControl}};
  for (const auto& print : prints) {
    SCOPED_TRACE(print.key);
    Process app = StartAppOn("/demo/print", "");
    Process launcher = XSession().StartLauncher();
    const WindowId window = WaitForLauncherWindow();
    ASSERT_NE(window, 0U);
    ASSERT_TRUE(WaitUntil([&] { return ShownCount("/demo/print") == 1; }, 20s)) << Beacons();
    ASSERT_TRUE(PressIn(window, "x"));
    std::this_thread::sleep_for(500ms);
    UserInput().Key("F4", kAlt);
    std::optional<WindowId> question;
    ASSERT_TRUE(WaitUntil([&] { return (question = DialogOf(launcher)).has_value(); }, 10s))
        << "no leave-page question";
    ASSERT_TRUE(PressIn(*question, "s", kAlt));  // Stay on Page
    ASSERT_TRUE(WaitUntil([&] { return !DialogOf(launcher).has_value(); }, 10s));
    ASSERT_TRUE(PressIn(window, print.key, print.modifiers));
    std::optional<WindowId> dialog;
    ASSERT_TRUE(WaitUntil([&] { return (dialog = DialogOf(launcher)).has_value(); }, 10s))
        << "no print dialog";
    // Past the engine's 3 s for an answer, and past the time a page that does not
    // answer is asked about: a print dialog is not a hung page.
    std::this_thread::sleep_for(12s);
    EXPECT_TRUE(launcher.Running());
    EXPECT_EQ(DialogCount(launcher), 1) << "more than the print dialog";
    ASSERT_TRUE(PressIn(*dialog, "Escape"));
    std::this_thread::sleep_for(1s);
    EXPECT_TRUE(launcher.Running());
    launcher.Terminate();
    app.Terminate();
  }
}

// A page asks to show notifications: the launcher asks the user, "Allow" lets
// the page's reminder through to the desktop's notification server (on a bus
// of this test's own), and the answer is kept: after a restart the page may
// show notifications without being asked again.
TEST_F(HostPromptsTest, AnAllowedNotificationReachesTheDesktopAndIsRemembered) {
  Process bus = XSession().Start(
      {"dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1"}, {}, true);
  const auto address = bus.ReadLine(10s);
  ASSERT_TRUE(address && !address->empty()) << "no session bus";
  Process server =
      XSession().Start({OSTREL_NOTIFICATIONS_PATH}, {{"DBUS_SESSION_BUS_ADDRESS", *address}}, true);
  ASSERT_EQ(server.ReadLine(10s).value_or(""), "ready");
  Process app = StartAppOn("/demo/permissions", "");
  for (int start = 1; start <= 2; ++start) {
    SCOPED_TRACE(start == 1 ? "asked" : "remembered");
    Process launcher = XSession().StartLauncher({{"DBUS_SESSION_BUS_ADDRESS", *address}});
    const WindowId window = WaitForLauncherWindow();
    ASSERT_NE(window, 0U);
    const std::string state = start == 1 ? "default" : "granted";
    ASSERT_TRUE(WaitUntil([&] { return ShownCount("/demo/permissions/state/" + state) == 1; }, 20s))
        << Beacons();
    ASSERT_TRUE(PressIn(window, "n"));
    if (start == 1) {
      std::optional<WindowId> question;
      ASSERT_TRUE(WaitUntil([&] { return (question = DialogOf(launcher)).has_value(); }, 10s))
          << "no question";
      EXPECT_EQ(X().Title(*question), "Ostrel");
      ASSERT_TRUE(PressIn(*question, "a", kAlt));  // Allow
    }
    EXPECT_TRUE(WaitUntil([&] { return ShownCount("/demo/permissions/granted") == start; }, 10s))
        << Beacons();
    EXPECT_EQ(DialogCount(launcher), 0);
    EXPECT_EQ(server.ReadLine(10s).value_or("nothing shown"), "notify Reminder|Stand-up at ten");
    launcher.Terminate();
  }
  std::ifstream kept(XSession().DataHome() / "ostrel" / "permissions");
  std::string line;
  std::getline(kept, line);
  EXPECT_EQ(line, "http://127.0.0.1:1200 notifications allow");
  server.Terminate();
  bus.Terminate();
}

}  // namespace
}  // namespace ostrel::e2e
