// Many starts of the launcher at the same moment, as an impatient double-click
// on a slow desktop gives: exactly one runs and shows its window, every other
// one hands over and ends with 255. Repeated, since a race that is lost one
// time in twenty is still a race.
//
// OSTREL_RACING_STARTS (default 50) sets how many start at once, and
// OSTREL_RACING_ROUNDS how often. A round takes 20 to 30 s on two busy cores,
// since every start loads the engine's 170 or so libraries before it can tell
// whether it may run: ./test runs 3 rounds, a full check 20.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "harness/Fixture.h"
#include "support/Wait.h"

namespace ostrel::e2e {
namespace {

namespace fs = std::filesystem;

constexpr auto kSettleTimeout = 60s;
constexpr auto kWindowTimeout = 60s;

int EnvironmentNumber(const char* name, int fallback) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return fallback;
  return std::max(1, std::atoi(value));
}

class RacingStartsTest : public LauncherTest {
 protected:
  void TearDown() override {
    launchers_.clear();
    app_ = Process();
    LauncherTest::TearDown();
  }

  // Each start waits at a gate (a file that does not exist yet) and then
  // replaces itself with the launcher, so that all of them are released within
  // one polling interval instead of one after the other as they are spawned.
  void StartAtTheGate(int starts, const fs::path& gate) {
    const std::string launcher = Session::LauncherPath().string();
    launchers_.clear();
    launchers_.reserve(static_cast<std::size_t>(starts));
    for (int i = 0; i < starts; ++i) {
      launchers_.push_back(
          XSession().Start({"sh", "-c", "while [ ! -e \"$0\" ]; do sleep 0.01; done; exec \"$1\"",
                            gate.string(), launcher},
                           {{"LANG", "C.UTF-8"}}));
    }
  }

  Process app_;
  std::vector<Process> launchers_;
};

TEST_F(RacingStartsTest, StartsAtOnceLeaveOneWindowAndTheRestEndWith255) {
  const int rounds = EnvironmentNumber("OSTREL_RACING_ROUNDS", 3);
  const int starts = EnvironmentNumber("OSTREL_RACING_STARTS", 50);
  app_ = XSession().StartLocalApp();

  for (int round = 1; round <= rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const auto began = Clock::now();
    const fs::path gate = XSession().TempDir() / ("gate-" + std::to_string(round));
    StartAtTheGate(starts, gate);
    std::ofstream opened(gate);
    opened.close();

    // All but one end by themselves; the one left is the running copy.
    const auto exited = [&] {
      return std::count_if(launchers_.begin(), launchers_.end(),
                           [](Process& launcher) { return !launcher.Running(); });
    };
    EXPECT_TRUE(WaitUntil([&] { return exited() >= starts - 1; }, kSettleTimeout, 50ms));
    int handedOver = 0;
    int otherStatus = 0;
    Process* running = nullptr;
    for (Process& launcher : launchers_) {
      const std::optional<int> status = launcher.FinalStatus();
      if (!status) {
        if (running != nullptr) ADD_FAILURE() << "two launchers keep running";
        running = &launcher;
      } else if (*status == 255) {
        ++handedOver;
      } else {
        ++otherStatus;
        ADD_FAILURE() << "a start ended with " << *status << ": " << XSession().LogText(launcher);
      }
    }
    EXPECT_EQ(handedOver, starts - 1);
    EXPECT_EQ(otherStatus, 0);
    ASSERT_NE(running, nullptr) << "no launcher kept running";

    const auto window = X().WaitForWindow(Session::LauncherTitle(), kWindowTimeout);
    ASSERT_TRUE(window.has_value()) << XSession().LogText(*running);
    // A late second window would show up now if at all.
    EXPECT_FALSE(WaitUntil([&] { return X().CountWindows(Session::LauncherTitle()) > 1; }, 1s));
    EXPECT_EQ(X().CountWindows(Session::LauncherTitle()), 1);
    EXPECT_EQ(X().Pid(*window), running->Pid()) << "the window is not the running launcher's";

    // Closed like a person closes it, so that the next round starts clean.
    X().Close(*window);
    EXPECT_EQ(running->Wait(20s), std::optional<int>(0));
    ASSERT_TRUE(WaitUntil([&] { return X().CountWindows(Session::LauncherTitle()) == 0; }, 10s));
    std::cout << "[ racing   ] round " << round << ": " << handedOver << " handed over, "
              << std::chrono::duration_cast<Millis>(Clock::now() - began).count() << " ms\n"
              << std::flush;
    if (HasFailure()) break;
  }
}

}  // namespace
}  // namespace ostrel::e2e
