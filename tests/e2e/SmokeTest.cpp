// Checks of the harness itself, on a simple X program, so that a failure in a
// launcher test can be trusted to be the launcher's.
#include <sys/types.h>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "harness/Fixture.h"
#include "support/Http.h"
#include "support/Process.h"
#include "support/Wait.h"
#include "support/x11/Session.h"

namespace ostrel::e2e {
namespace {

constexpr auto kWindowTimeout = 20s;
constexpr auto kStateTimeout = 5s;

// A process counts as gone once it no longer exists or is a zombie: a killed
// orphan waits as a zombie for its reaper.
bool Alive(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!std::getline(stat, text)) return false;
  const auto close = text.rfind(')');
  return close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z';
}

// ---------------------------------------------------------------------------
// Processes, without a display

TEST(ProcessTest, ReportsShellLikeStatusAndCapturedLines) {
  auto exitsMinusOne = Process::Spawn({"sh", "-c", "echo first; echo second; exit 255"},
                                      SpawnOptions::CapturingStdout());
  EXPECT_EQ(exitsMinusOne.ReadLine(5s), "first");
  EXPECT_EQ(exitsMinusOne.ReadLine(5s), "second");
  EXPECT_EQ(exitsMinusOne.Wait(5s), 255);
  EXPECT_EQ(exitsMinusOne.ReadLine(1s), std::nullopt);

  auto killed = Process::Spawn({"sh", "-c", "kill -TERM $$"});
  EXPECT_EQ(killed.Wait(5s), 128 + SIGTERM);

  EXPECT_THROW(Process::Spawn({"/nonexistent/program"}), std::runtime_error);
}

TEST(ProcessTest, TerminateEscalatesAndDestructionKillsTheWholeGroup) {
  pid_t grandchild = 0;
  {
    // Ignores SIGTERM, and has a child of its own that would outlive it.
    auto stubborn = Process::Spawn(
        {"sh", "-c", "trap '' TERM; sleep 1000 & echo $!; while :; do sleep 0.05; done"},
        SpawnOptions::CapturingStdout());
    const auto line = stubborn.ReadLine(5s);
    ASSERT_TRUE(line.has_value());
    grandchild = static_cast<pid_t>(std::stol(*line));
    ASSERT_TRUE(Alive(grandchild));
    EXPECT_EQ(stubborn.Terminate(300ms), 128 + SIGKILL);
    EXPECT_TRUE(WaitUntil([&] { return !Alive(grandchild); }, 5s));
  }
  {
    auto parent =
        Process::Spawn({"sh", "-c", "sleep 1000 & echo $!; wait"}, SpawnOptions::CapturingStdout());
    const auto line = parent.ReadLine(5s);
    ASSERT_TRUE(line.has_value());
    grandchild = static_cast<pid_t>(std::stol(*line));
    ASSERT_TRUE(Alive(grandchild));
  }
  EXPECT_TRUE(WaitUntil([&] { return !Alive(grandchild); }, 5s));
}

// ---------------------------------------------------------------------------
// A session, with a simple X program

class SmokeTest : public SessionTest {
 protected:
  // xmessage: a small Xt program; `-default` makes Return press the button.
  Process StartMessage(const std::string& title) {
    return XSession().Start(
        {"xmessage", "-title", title, "-bg", "#ff0000", "-geometry", "400x200+100+100", "-buttons",
         "okay:3", "-default", "okay", "-print", "window under test"},
        {}, true);
  }
};

TEST_F(SmokeTest, FindsIconifiesRestoresAndCapturesAWindow) {
  if (!FindOnPath("xmessage")) GTEST_SKIP() << "xmessage not installed";
  EXPECT_FALSE(X().WindowManagerName().empty());
  auto message = StartMessage("Smoke window");
  const auto window = X().WaitForWindow("Smoke window", kWindowTimeout);
  ASSERT_TRUE(window.has_value()) << XSession().LogText(message);
  EXPECT_EQ(X().CountWindows("Smoke window"), 1);
  EXPECT_EQ(X().WmClassOf(*window).className, "Xmessage");
  ASSERT_TRUE(WaitUntil([&] { return X().ActiveWindow() == window; }, kStateTimeout));
  EXPECT_TRUE(X().AllowedActionsOf(*window).minimize);
  EXPECT_TRUE(X().AllowedActionsOf(*window).close);

  // What is on the screen there is the window's red background.
  const auto picture = X().Capture(*window);
  ASSERT_FALSE(picture.empty());
  EXPECT_GT(picture.FractionNear({255, 0, 0}, 8), 0.5) << picture.DominantColour().ToString();

  X().Iconify(*window);
  ASSERT_TRUE(
      WaitUntil([&] { return X().StateOf(*window).hidden && !X().IsMappedViewable(*window); },
                kStateTimeout));
  EXPECT_LT(X().Capture(*window).FractionNear({255, 0, 0}, 8), 0.1);

  X().Activate(*window);
  ASSERT_TRUE(
      WaitUntil([&] { return !X().StateOf(*window).hidden && X().IsMappedViewable(*window); },
                kStateTimeout));
  EXPECT_TRUE(WaitUntil([&] { return X().ActiveWindow() == window; }, kStateTimeout));

  X().Maximize(*window);
  ASSERT_TRUE(WaitUntil([&] { return X().StateOf(*window).Maximized(); }, kStateTimeout));
  const auto area = X().WorkArea().value_or(X().Screen());
  // Maximized takes most of the work area (window managers differ in borders).
  EXPECT_TRUE(WaitUntil(
      [&] {
        const auto client = X().Geometry(*window);
        return client && client->width >= area.width * 9 / 10 &&
               client->height >= area.height * 8 / 10;
      },
      kStateTimeout))
      << X().Geometry(*window)->ToString() << " vs " << area.ToString();
  X().Unmaximize(*window);
  EXPECT_TRUE(WaitUntil([&] { return !X().StateOf(*window).Maximized(); }, kStateTimeout));

  X().Close(*window);
  EXPECT_TRUE(message.Wait(kStateTimeout).has_value());
  EXPECT_TRUE(WaitUntil([&] { return X().CountWindows("Smoke window") == 0; }, kStateTimeout));
}

// xev prints every event its window gets, a header line and indented details.
// Reads up to `count` events of `type` (such as "KeyPress") and returns for each
// its details: keysym names for key events, "(x,y)" for button events.
std::vector<std::string> XevEvents(Process& xev, const std::string& type, size_t count) {
  std::vector<std::string> found;
  bool inWanted = false;
  while (found.size() < count) {
    const auto line = xev.ReadLine(kStateTimeout);
    if (!line) break;
    if (!line->empty() && line->front() != ' ') {
      inWanted = line->rfind(type + " event", 0) == 0;
      continue;
    }
    if (!inWanted) continue;
    const bool keyEvent = type.rfind("Key", 0) == 0;
    if (const auto at = line->find("(keysym 0x"); keyEvent && at != std::string::npos) {
      const auto comma = line->find(", ", at);
      const auto close = line->find(')', comma);
      found.push_back(line->substr(comma + 2, close - comma - 2));
      inWanted = false;
    } else if (const auto root = line->find("), root:("); !keyEvent && root != std::string::npos) {
      const auto open = line->rfind('(', root);
      found.push_back(line->substr(open, root - open + 1));
      inWanted = false;
    }
  }
  return found;
}

TEST_F(SmokeTest, KeyboardAndPointerReachTheWindowThroughTheWindowManager) {
  if (!FindOnPath("xev")) GTEST_SKIP() << "xev not installed";
  auto xev = XSession().Start({"xev", "-name", "Input window", "-geometry", "300x200+100+100",
                               "-event", "keyboard", "-event", "button"},
                              {}, true);
  const auto window = X().WaitForWindow("Input window", kWindowTimeout);
  ASSERT_TRUE(window.has_value()) << XSession().LogText(xev);
  ASSERT_TRUE(
      WaitUntil([&] { return X().IsMappedViewable(*window) && X().ActiveWindow() == window; },
                kStateTimeout));
  const auto client = X().Geometry(*window);
  const auto frame = X().FrameGeometry(*window);
  ASSERT_TRUE(client && frame);
  ASSERT_GT(client->y, frame->y) << "no title bar";

  // A click lands where it was aimed, in the window's own coordinates.
  UserInput().Click({client->x + 150, client->y + 120});
  EXPECT_EQ(XevEvents(xev, "ButtonPress", 1), std::vector<std::string>{"(150,120)"});

  // Text arrives as the keys a person would press, Shift included where the
  // layout needs it, and modifiers are held around the key.
  UserInput().Type("Hi!");
  UserInput().Key("a", kControl);
  EXPECT_EQ(XevEvents(xev, "KeyPress", 7),
            (std::vector<std::string>{"Shift_L", "H", "i", "Shift_L", "exclam", "Control_L", "a"}));

  // Alt+F4 goes to the window manager, which closes the window.
  UserInput().Key("F4", kAlt);
  EXPECT_TRUE(xev.Wait(kStateTimeout).has_value());
  EXPECT_TRUE(WaitUntil([&] { return X().CountWindows("Input window") == 0; }, kStateTimeout));
}

TEST(SessionCleanupTest, LeavesNoProcessFolderOrDisplayBehind) {
  if (!Session::MissingTools().empty()) GTEST_SKIP() << "needs " << Session::MissingTools();
  std::filesystem::path folder;
  std::string display;
  pid_t escaped = 0;
  {
    Session session;
    folder = session.Root();
    display = session.DisplayName();
    EXPECT_EQ(session.ProcessEnvironment().get("DISPLAY"), display);
    EXPECT_EQ(
        std::filesystem::status(session.RuntimeDir()).permissions() & std::filesystem::perms::all,
        std::filesystem::perms::owner_all);
    // A helper that leaves its parent's process group and outlives the parent.
    auto parent = session.Start({"sh", "-c", "setsid sleep 1000 & echo $!"}, {}, true);
    const auto line = parent.ReadLine(5s);
    ASSERT_TRUE(line.has_value());
    escaped = static_cast<pid_t>(std::stol(*line));
    EXPECT_EQ(parent.Wait(5s), 0);
    ASSERT_TRUE(Alive(escaped));
  }
  EXPECT_FALSE(Alive(escaped));
  EXPECT_FALSE(std::filesystem::exists(folder));
  EXPECT_FALSE(X11::CanConnect(display));
}

// ---------------------------------------------------------------------------
// The launcher, once it is built

TEST_F(LauncherTest, MainWindowAppearsMaximized) {
  auto app = XSession().StartLocalApp();
  auto launcher = XSession().StartLauncher();
  const auto window = X().WaitForWindow(Session::LauncherTitle(), 60s);
  ASSERT_TRUE(window.has_value()) << XSession().LogText(launcher);
  EXPECT_TRUE(WaitUntil([&] { return X().StateOf(*window).Maximized(); }, kStateTimeout))
      << ::testing::PrintToString(X().StateNames(*window));
  EXPECT_EQ(X().Pid(*window), launcher.Pid());
  EXPECT_EQ(X().CountWindows(Session::LauncherTitle()), 1);
}

}  // namespace
}  // namespace ostrel::e2e
