// What the window asks or offers when a page needs the user: a page that stops
// answering, a page that asks for a permission.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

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
  bool IsDialog(WindowId window) {
    const auto types = X().WindowTypes(window);
    return std::find(types.begin(), types.end(), "_NET_WM_WINDOW_TYPE_DIALOG") != types.end();
  }
  // The launcher's windows on the screen other than `main`: dialogs and
  // windows a page opened.
  std::vector<WindowId> OtherWindowsOf(const Process& launcher, WindowId main) {
    std::vector<WindowId> others;
    for (const WindowId window : X().WindowsOfPid(launcher.Pid()))
      if (window != main && X().IsMappedViewable(window)) others.push_back(window);
    return others;
  }
  std::optional<WindowId> OtherWindowOf(const Process& launcher, WindowId main) {
    const auto others = OtherWindowsOf(launcher, main);
    if (others.empty()) return std::nullopt;
    return others.front();
  }
  int OtherWindowCount(const Process& launcher, WindowId main) {
    return static_cast<int>(OtherWindowsOf(launcher, main).size());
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

// The page's file input opens the launcher's chooser, in the main window and
// in a second window the page opened (the engine's own is titled otherwise).
TEST_F(HostPromptsTest, AFileInputOpensTheLaunchersChooserInEveryWindow) {
  for (const bool second : {false, true}) {
    SCOPED_TRACE(second ? "second window" : "main window");
    Process app = StartAppOn("/demo/file-chooser", "");
    Process launcher = XSession().StartLauncher();
    const WindowId window = WaitForLauncherWindow();
    ASSERT_NE(window, 0U);
    ASSERT_TRUE(WaitUntil([&] { return ShownCount("/demo/file-chooser") == 1; }, 20s)) << Beacons();
    WindowId target = window;
    if (second) {
      ASSERT_TRUE(PressIn(window, "w"));
      std::optional<WindowId> opened;
      ASSERT_TRUE(
          WaitUntil([&] { return (opened = OtherWindowOf(launcher, window)).has_value(); }, 20s))
          << "no second window";
      ASSERT_TRUE(WaitUntil([&] { return ShownCount("/demo/file-chooser") == 2; }, 20s))
          << Beacons();
      target = *opened;
    }
    ASSERT_TRUE(PressIn(target, "u"));
    const auto chooser = X().WaitForWindow("Open Files", 20s);
    ASSERT_TRUE(chooser.has_value()) << "no chooser of the launcher's";
    UserInput().Key("Escape");
    EXPECT_TRUE(WaitUntil([&] { return X().CountWindows("Open Files") == 0; }, 10s));
    EXPECT_TRUE(launcher.Running());
    launcher.Terminate();
    app.Terminate();
  }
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

// In a folder holding a.csv, b.png and c.txt, the chooser of an input that
// accepts ".csv,image/*" lists the first two only: all of its rows selected
// and accepted, the page gets exactly those. With "All files" chosen (the
// filter beside the list, the next after the input's) c.txt is listed too.
TEST_F(HostPromptsTest, TheChoosersFilterListsTheAcceptedFilesOnly) {
  const fs::path folder = XSession().Root() / "to-pick";
  fs::remove_all(folder);
  fs::create_directories(folder);
  std::ofstream(folder / "a.csv") << "name,size\nx,1\n";
  // A picture by its content as well as its name.
  std::ofstream(folder / "b.png", std::ios::binary)
      << std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
  std::ofstream(folder / "c.txt") << "plain text\n";
  const struct {
    const char* filter;
    bool allFiles;
    const char* picked;
  } rows[] = {{"the input's", false, "a.csv/b.png"}, {"All files", true, "a.csv/b.png/c.txt"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.filter);
    Process app = StartAppOn("/demo/file-chooser", "");
    Process launcher = XSession().StartLauncher();
    const WindowId window = WaitForLauncherWindow();
    ASSERT_NE(window, 0U);
    ASSERT_TRUE(WaitUntil([&] { return ShownCount("/demo/file-chooser") == 1; }, 20s)) << Beacons();
    ASSERT_TRUE(PressIn(window, "u"));
    const auto chooser = X().WaitForWindow("Open Files", 20s);
    ASSERT_TRUE(chooser.has_value()) << "no chooser of the launcher's";
    ASSERT_TRUE(PressIn(*chooser, "l", kControl));
    std::this_thread::sleep_for(500ms);
    UserInput().Type(folder.string() + "/", 20ms);
    // The entry completes what is typed in the background; Return then goes
    // into the folder, whose list gets the keys.
    std::this_thread::sleep_for(1s);
    UserInput().Key("Return");
    std::this_thread::sleep_for(1s);
    if (row.allFiles) {
      UserInput().Key("Tab");   // to the filter
      UserInput().Key("Down");  // the next one: All files
      UserInput().Key("Tab", kShift);
      std::this_thread::sleep_for(2s);
    }
    UserInput().Key("a", kControl);
    std::this_thread::sleep_for(500ms);
    UserInput().Key("Return");
    EXPECT_TRUE(WaitUntil([&] { return X().CountWindows("Open Files") == 0; }, 10s));
    EXPECT_TRUE(WaitUntil(
        [&] { return ShownCount(std::string("/demo/file-chooser/chosen/") + row.picked) == 1; },
        10s))
        << Beacons();
    EXPECT_TRUE(launcher.Running());
    launcher.Terminate();
    app.Terminate();
  }
}

// Closing asks the page, the user stays, then what comes next opens a window
// of the launcher's: the page's print dialog by its own script from a key (its
// web process waits for the dialog, and the engine counts it as not
// answering), by the launcher's Ctrl+P, a download's save dialog, a second
// window the page opens. The launcher keeps running while that window is up
// and after it has gone.
TEST_F(HostPromptsTest, WhatFollowsStayingOnThePageKeepsTheLauncher) {
  const struct {
    const char* what;
    const char* key;
    unsigned modifiers;
  } rows[] = {{"window.print()", "F2", kNoModifier},
              {"Ctrl+P", "p", kControl},
              {"a download", "F8", kNoModifier},
              {"a second window", "F9", kNoModifier}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    Process app = StartAppOn("/demo/print", "");
    Process launcher = XSession().StartLauncher();
    const WindowId window = WaitForLauncherWindow();
    ASSERT_NE(window, 0U);
    ASSERT_TRUE(WaitUntil([&] { return ShownCount("/demo/print") == 1; }, 20s)) << Beacons();
    // The page has the text, and is idle again when the close asks it. Its
    // field takes the focus as the page loads, which on a busy machine can be
    // after the key: the key is pressed again until the field has it.
    bool typed = false;
    for (int attempt = 0; attempt < 3 && !typed; ++attempt) {
      ASSERT_TRUE(PressIn(window, "x"));
      typed = WaitUntil([&] { return ShownCount("/demo/print/typed") >= 1; }, 5s);
    }
    ASSERT_TRUE(typed) << Beacons();
    std::this_thread::sleep_for(500ms);
    UserInput().Key("F4", kAlt);
    std::optional<WindowId> question;
    ASSERT_TRUE(WaitUntil([&] { return (question = DialogOf(launcher)).has_value(); }, 10s))
        << "no leave-page question";
    ASSERT_TRUE(PressIn(*question, "s", kAlt));  // Stay on Page
    ASSERT_TRUE(WaitUntil([&] { return !DialogOf(launcher).has_value(); }, 10s));
    ASSERT_TRUE(PressIn(window, row.key, row.modifiers));
    std::optional<WindowId> opened;
    ASSERT_TRUE(
        WaitUntil([&] { return (opened = OtherWindowOf(launcher, window)).has_value(); }, 20s))
        << "nothing opened";
    // Past the engine's 3 s for an answer, and past the time a page that does not
    // answer is asked about: a print dialog is not a hung page.
    std::this_thread::sleep_for(12s);
    EXPECT_TRUE(launcher.Running());
    EXPECT_EQ(OtherWindowCount(launcher, window), 1) << "more than the window opened";
    if (IsDialog(*opened)) {
      ASSERT_TRUE(PressIn(*opened, "Escape"));
    } else {
      X().Close(*opened);
    }
    EXPECT_TRUE(WaitUntil([&] { return OtherWindowCount(launcher, window) == 0; }, 10s));
    std::this_thread::sleep_for(1s);
    EXPECT_TRUE(launcher.Running());
    EXPECT_TRUE(X().IsMappedViewable(window));
    launcher.Terminate();
    app.Terminate();
  }
}

// A page asks to show notifications: the launcher asks the user, "Allow" lets
// the page's reminder through to the desktop (on a bus of this test's own) and
// the desktop's click reaches the page; the answer is kept: after a restart the
// page may show notifications without being asked again. The desktop is a
// notification server, or only the desktop portal, which then shows them.
TEST_F(HostPromptsTest, AnAllowedNotificationReachesTheDesktopAndIsRemembered) {
  for (const bool portal : {false, true}) {
    SCOPED_TRACE(portal ? "portal" : "notification server");
    fs::remove(XSession().DataHome() / "ostrel" / "permissions");
    Process bus = XSession().Start(
        {"dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1"}, {}, true);
    const auto address = bus.ReadLine(10s);
    ASSERT_TRUE(address && !address->empty()) << "no session bus";
    std::vector<std::string> desktop{OSTREL_NOTIFICATIONS_PATH, "--click"};
    if (portal) desktop.push_back("--portal");
    Process server = XSession().Start(desktop, {{"DBUS_SESSION_BUS_ADDRESS", *address}}, true);
    ASSERT_EQ(server.ReadLine(10s).value_or(""), "ready");
    Process app = StartAppOn("/demo/permissions", "");
    for (int start = 1; start <= 2; ++start) {
      SCOPED_TRACE(start == 1 ? "asked" : "remembered");
      Process launcher = XSession().StartLauncher({{"DBUS_SESSION_BUS_ADDRESS", *address}});
      const WindowId window = WaitForLauncherWindow();
      ASSERT_NE(window, 0U);
      const std::string state = start == 1 ? "default" : "granted";
      ASSERT_TRUE(
          WaitUntil([&] { return ShownCount("/demo/permissions/state/" + state) == 1; }, 20s))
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
      EXPECT_TRUE(WaitUntil([&] { return ShownCount("/demo/permissions/clicked") == start; }, 10s))
          << "the click did not reach the page: " << Beacons();
      launcher.Terminate();
    }
    std::ifstream kept(XSession().DataHome() / "ostrel" / "permissions");
    std::string line;
    std::getline(kept, line);
    EXPECT_EQ(line, "http://127.0.0.1:1200 notifications allow");
    app.Terminate();
    server.Terminate();
    bus.Terminate();
  }
}

// A page asking for the location or for the clipboard's text gets the
// launcher's question. "Allow" lets the request through: the clipboard's text
// (another program's) reaches the page; the location is asked of the desktop,
// which has no location service here, so the page hears that the position is
// unavailable or did not come in time, never that it was refused. "Block" and
// the page hears it was refused. At the next start the answer is kept: the
// same outcome, no question.
TEST_F(HostPromptsTest, LocationAndClipboardRequestsAskAndTheAnswerIsKept) {
  const std::string clipboardText = "Quarterly-figures";
  Process owner = XSession().Start({OSTREL_CLIPBOARDOWNER_PATH, clipboardText}, {}, true);
  ASSERT_EQ(owner.ReadLine(10s).value_or(""), "ready");
  const struct {
    const char* what;
    const char* key;
    bool allow;
    std::vector<std::string> outcomes;  // any one of them, the same each start
  } rows[] = {
      {"location allowed",
       "g",
       true,
       {"location/position", "location/error-2", "location/error-3"}},
      {"location blocked", "g", false, {"location/error-1"}},
      {"clipboard allowed", "c", true, {"clipboard/text-Quarterly-figures"}},
      {"clipboard blocked", "c", false, {"clipboard/error-NotAllowedError"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    fs::remove(XSession().DataHome() / "ostrel" / "permissions");
    Process app = StartAppOn("/demo/permissions", "");
    std::string first;
    for (int start = 1; start <= 2; ++start) {
      SCOPED_TRACE(start == 1 ? "asked" : "remembered");
      Process launcher = XSession().StartLauncher();
      const WindowId window = WaitForLauncherWindow();
      ASSERT_NE(window, 0U);
      ASSERT_TRUE(
          WaitUntil([&] { return ShownCount("/demo/permissions/state/default") == start; }, 20s))
          << Beacons();
      ASSERT_TRUE(PressIn(window, row.key));
      if (start == 1) {
        std::optional<WindowId> question;
        ASSERT_TRUE(WaitUntil([&] { return (question = DialogOf(launcher)).has_value(); }, 10s))
            << "no question";
        EXPECT_EQ(X().Title(*question), "Ostrel");
        ASSERT_TRUE(PressIn(*question, row.allow ? "a" : "b", kAlt));
      }
      std::string outcome;
      EXPECT_TRUE(WaitUntil(
          [&] {
            for (const std::string& each : row.outcomes)
              if (ShownCount("/demo/permissions/" + each) == start) outcome = each;
            return !outcome.empty();
          },
          15s))
          << Beacons();
      if (start == 1) {
        first = outcome;
        RecordProperty(row.what, outcome);
      }
      EXPECT_EQ(outcome, first) << "another outcome after the restart";
      EXPECT_EQ(DialogCount(launcher), 0) << "asked again";
      launcher.Terminate();
    }
    app.Terminate();
  }
  owner.Terminate();
}

}  // namespace
}  // namespace ostrel::e2e
