// A second start while a copy runs: it must end with 255 whatever state the
// running copy is in and whatever environment the start comes from, and
// nothing another user left on the machine may keep the launcher from running.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "harness/Fixture.h"
#include "support/PrivateRunUser.h"
#include "support/Wait.h"

namespace ostrel::e2e {
namespace {

namespace fs = std::filesystem;

constexpr auto kWindowTimeout = 30s;
// Far beyond the hand-over's own bound: a start on two busy cores spends most
// of its time loading the engine's libraries before the guard runs.
constexpr auto kEndTimeout = 60s;
constexpr char kLockName[] = "Ostrel Launcher";
// A user id that is not ours, for folders only root can give away.
constexpr uid_t kOtherUser = 65534;

class SecondStartTest : public LauncherTest {
 protected:
  void TearDown() override {
    if (!madeRunUser_.empty()) fs::remove_all(madeRunUser_);
    LauncherTest::TearDown();
  }

  // Starts the launcher and waits for its window.
  std::optional<WindowId> StartRunningCopy(Process& launcher, const EnvOverrides& env) {
    launcher = XSession().StartLauncher(env);
    const auto window = X().WaitForWindow(Session::LauncherTitle(), kWindowTimeout);
    if (!window) ADD_FAILURE() << "no window: " << XSession().LogText(launcher);
    return window;
  }
  // Closes the window like a person does and waits for the launcher to end.
  void Close(Process& launcher, WindowId window) {
    X().Close(window);
    EXPECT_EQ(launcher.Wait(20s), std::optional<int>(0));
    EXPECT_TRUE(WaitUntil([&] { return X().CountWindows(Session::LauncherTitle()) == 0; }, 10s));
  }
  // This user's runtime folder, as a login manager makes it, in the private
  // /run/user of the test process.
  fs::path MakeUserRuntimeFolder() {
    madeRunUser_ = fs::path("/run/user") / std::to_string(getuid());
    fs::create_directories(madeRunUser_);
    chmod(madeRunUser_.c_str(), 0700);
    return madeRunUser_;
  }

  fs::path madeRunUser_;
};

const EnvOverrides kWithRuntimeVariable{};  // the session sets XDG_RUNTIME_DIR
const EnvOverrides kWithoutRuntimeVariable{{"XDG_RUNTIME_DIR", std::nullopt}};

// With the running copy stopped its GUI thread never accepts, so the channel's
// backlog fills up. Every start has to end anyway, and without showing anything.
TEST_F(SecondStartTest, StartsAgainstAStoppedCopyAllEndWith255) {
  Process app = XSession().StartLocalApp();
  Process running;
  const auto window = StartRunningCopy(running, {});
  ASSERT_TRUE(window.has_value());

  running.Signal(SIGSTOP);
  struct Continue {
    Process& process;
    ~Continue() { process.Signal(SIGCONT); }
  } continueAtTheEnd{running};

  constexpr int kStarts = 20;
  std::vector<Process> starts;
  const auto began = Clock::now();
  for (int i = 0; i < kStarts; ++i) starts.push_back(XSession().StartLauncher());
  const bool allEnded = WaitUntil(
      [&] {
        return std::none_of(starts.begin(), starts.end(),
                            [](Process& start) { return start.Running(); });
      },
      kEndTimeout, 50ms);
  const auto took = std::chrono::duration_cast<Millis>(Clock::now() - began).count();
  std::cout << "[ measured ] " << kStarts << " starts against a stopped copy ended in " << took
            << " ms\n";
  EXPECT_TRUE(allEnded) << "starts still waiting on the stopped copy";
  for (Process& start : starts) {
    EXPECT_EQ(start.Wait(0ms), std::optional<int>(255)) << XSession().LogText(start);
  }
  EXPECT_EQ(X().CountWindows(Session::LauncherTitle()), 1);

  // Once it goes on, the running copy takes what reached it and carries on.
  running.Signal(SIGCONT);
  EXPECT_FALSE(WaitUntil([&] { return !running.Running(); }, 2s));
  EXPECT_EQ(X().CountWindows(Session::LauncherTitle()), 1);
  Close(running, *window);
}

// Two copies, one started with XDG_RUNTIME_DIR and one without (as from su or
// ssh), in either order: the second ends with 255. Both where the user has a
// runtime folder and where the lock falls back to the home.
TEST_F(SecondStartTest, TheLockIsOneWithAndWithoutTheRuntimeVariable) {
  Process app = XSession().StartLocalApp();
  struct Place {
    const char* name;
    bool userRuntimeFolder;
  };
  for (const Place place : {Place{"the home", false}, Place{"the user's runtime folder", true}}) {
    SCOPED_TRACE(place.name);
    fs::path lockFolder = XSession().Home() / ".cache" / "ostrel";
    if (place.userRuntimeFolder) {
      if (!UserRuntimeFoldersHidden()) {
        std::cout << "[ skipped  ] " << place.name << ": /run/user is not private to the tests\n";
        continue;
      }
      lockFolder = MakeUserRuntimeFolder();
    }
    for (const bool withFirst : {true, false}) {
      SCOPED_TRACE(withFirst ? "with the variable first" : "without the variable first");
      Process running;
      const auto window =
          StartRunningCopy(running, withFirst ? kWithRuntimeVariable : kWithoutRuntimeVariable);
      ASSERT_TRUE(window.has_value());
      Process second =
          XSession().StartLauncher(withFirst ? kWithoutRuntimeVariable : kWithRuntimeVariable);
      EXPECT_EQ(second.Wait(kEndTimeout), std::optional<int>(255)) << XSession().LogText(second);
      EXPECT_EQ(X().CountWindows(Session::LauncherTitle()), 1);
      EXPECT_TRUE(fs::exists(lockFolder / kLockName));
      EXPECT_FALSE(fs::exists(XSession().RuntimeDir() / kLockName));
      Close(running, *window);
    }
  }
}

// Another user makes the folder a launcher once kept its lock in when
// XDG_RUNTIME_DIR was not set: that must not keep this user's launcher from
// running.
TEST_F(SecondStartTest, AFolderOfAnotherUserInTheTemporaryFolderBlocksNothing) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can make a folder that belongs to another user";
  const fs::path planted = XSession().TempDir() / ("ostrel-" + std::to_string(getuid()));
  fs::create_directories(planted);
  chmod(planted.c_str(), 0700);
  ASSERT_EQ(chown(planted.c_str(), kOtherUser, kOtherUser), 0);

  Process app = XSession().StartLocalApp();
  Process running;
  const auto window = StartRunningCopy(running, kWithoutRuntimeVariable);
  ASSERT_TRUE(window.has_value());
  EXPECT_TRUE(running.Running());
  Close(running, *window);
}

// A home whose lock folder cannot be trusted: the start says why and ends
// with 255, as when another copy runs.
TEST_F(SecondStartTest, AnUnusableLockFolderIsReportedAndEndsWith255) {
  struct Case {
    const char* name;
    bool needsRoot;
    std::function<void(const fs::path&)> plant;  // given the lock folder's path
  };
  const Case cases[] = {
      {"a file in its place", false,
       [](const fs::path& folder) { std::ofstream(folder.string()) << "x"; }},
      {"a link in its place", false,
       [this](const fs::path& folder) {
         const fs::path elsewhere = XSession().TempDir() / "elsewhere";
         fs::create_directories(elsewhere);
         chmod(elsewhere.c_str(), 0700);
         fs::create_directory_symlink(elsewhere, folder);
       }},
      {"another user's folder", true,
       [](const fs::path& folder) {
         fs::create_directories(folder);
         chmod(folder.c_str(), 0700);
         ASSERT_EQ(chown(folder.c_str(), kOtherUser, kOtherUser), 0);
       }},
  };
  const fs::path folder = XSession().Home() / ".cache" / "ostrel";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.needsRoot && geteuid() != 0) {
      std::cout << "[ skipped  ] " << c.name << ": only root can give a folder away\n";
      continue;
    }
    fs::remove_all(folder);
    fs::create_directories(folder.parent_path());
    chmod(folder.parent_path().c_str(), 0700);
    c.plant(folder);
    Process start = XSession().StartLauncher(kWithoutRuntimeVariable);
    EXPECT_EQ(start.Wait(kEndTimeout), std::optional<int>(255));
    const std::string log = XSession().LogText(start);
    EXPECT_NE(log.find("no private folder for the single-instance lock"), std::string::npos) << log;
    EXPECT_NE(log.find(folder.string()), std::string::npos) << log;
    EXPECT_EQ(X().CountWindows(Session::LauncherTitle()), 0);
    EXPECT_FALSE(fs::exists(XSession().TempDir() / "elsewhere" / kLockName));
  }
  fs::remove_all(folder);
}

}  // namespace
}  // namespace ostrel::e2e
