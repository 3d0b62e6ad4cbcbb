// A long day of a local web application that comes and goes. The stand-in is
// stopped and started again and again (random up and down times, seeded); in
// every outage a link is followed, as a person would, so that the launcher
// meets the dead server and goes into its recovery cycle. After each start the
// launcher must be back on a page of the new server and must never exit; over
// a long run its memory, engine processes included, must not keep growing.
//
// OSTREL_SOAK_CYCLES sets the number of outages (20 by default, as ./test runs
// it; tests/soak/soak.sh runs 200), OSTREL_SOAK_SEED the random times.
#include <gtest/gtest.h>

#include <sys/types.h>

#include <csignal>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "harness/Fixture.h"
#include "support/Http.h"
#include "support/Process.h"
#include "support/Wait.h"
#include "support/x11/Image.h"

namespace ostrel::e2e {
namespace {

namespace fs = std::filesystem;

constexpr auto kWindowTimeout = 60s;
constexpr auto kPageTimeout = 60s;
// How long the launcher may take to show that a followed link met no server.
constexpr auto kNoticeTimeout = 20s;
// Memory is compared from this cycle on: the engine's caches and heaps fill
// during the first pages, which is growth but no leak.
constexpr int kMemoryBaselineCycle = 20;
constexpr double kAllowedGrowth = 0.10;

int EnvironmentNumber(const char* name, int fallback) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return fallback;
  return std::max(1, std::atoi(value));
}

// What the launcher costs the machine, over `root` and all its descendants
// (the engine's web and network processes among them), from their
// smaps_rollup. PSS splits a shared page among everyone who maps it, so the
// engine's library pages count for less while another program on the machine
// uses them too, and the figure swings by a third as such programs come and
// go. Anonymous and shared-memory pages are the processes' own (heaps, the
// buffers they pass each other): that part is what a leak makes grow.
struct TreeMemory {
  long pssKb = 0;
  long ownKb = 0;         // Pss_Anon + Pss_Shmem
  std::string processes;  // "name own/PSS kB" of each, for the figures
};

TreeMemory MemoryOfTree(pid_t root) {
  TreeMemory memory;
  for (const pid_t pid : ProcessTree(root)) {
    const std::string folder = "/proc/" + std::to_string(pid);
    std::ifstream rollup(folder + "/smaps_rollup");
    long pss = 0;
    long own = 0;
    std::string line;
    while (std::getline(rollup, line)) {
      std::istringstream fields(line);
      std::string field;
      long kb = 0;
      if (!(fields >> field >> kb)) continue;  // the first line names the range
      if (field == "Pss:") pss = kb;
      if (field == "Pss_Anon:" || field == "Pss_Shmem:") own += kb;
    }
    std::string name;
    std::getline(std::ifstream(folder + "/comm"), name);
    memory.pssKb += pss;
    memory.ownKb += own;
    memory.processes += (memory.processes.empty() ? "" : ", ") + name + " " + std::to_string(own) +
                        "/" + std::to_string(pss);
  }
  return memory;
}

// The stand-in's record of `beacon` holds something: a new server's is empty.
bool Recorded(const std::string& beacon) {
  const HttpResponse beacons = HttpGet(Session::LauncherPort(), "/api/beacons");
  const std::string key = "\"" + beacon + "\":[";
  return beacons.status == 200 && beacons.body.find(key) != std::string::npos &&
         beacons.body.find(key + "]") == std::string::npos;
}

bool FirstPaintArrived() { return Recorded("first-paint"); }

// Back from an outage, the launcher shows the page before the link it followed
// (the start page, which reports its first paint) or, when its step back came
// before the error page was in view, the link's own page (the import page,
// whose every request the stand-in records).
bool BackOnAPage() { return Recorded("first-paint") || Recorded("import-page"); }

struct Cycle {
  int downMs = 0;
  int upMs = 0;
  long recoveryMs = 0;
  TreeMemory memory;
};

// The middle one of a memory figure over the cycles from `first` to `last`:
// one figure swings as the engine collects garbage, the middle of several
// does not.
long Median(std::vector<Cycle>::const_iterator first, std::vector<Cycle>::const_iterator last,
            long TreeMemory::*figure) {
  std::vector<long> figures;
  std::transform(first, last, std::back_inserter(figures),
                 [figure](const Cycle& cycle) { return cycle.memory.*figure; });
  const auto middle = figures.begin() + static_cast<std::ptrdiff_t>(figures.size() / 2);
  std::nth_element(figures.begin(), middle, figures.end());
  return *middle;
}

class SoakTest : public LauncherTest {
 protected:
  void TearDown() override {
    launcher_ = Process();
    app_ = Process();
    LauncherTest::TearDown();
  }

  // Follows the first link of the freshly loaded page by the keyboard (on the
  // start page the import page's, on the import page the start page's) and
  // waits until the window shows that the page changed. With the server down
  // that is the launcher's logo: the navigation met no server. A key can go to
  // the window before the page has the focus, so it tries a few times.
  bool FollowALinkAndSeeItFail() {
    for (int attempt = 0; attempt < 3; ++attempt) {
      UserInput().Key("Tab");
      const Image before = X().Capture(window_);
      UserInput().Key("Return");
      if (WaitUntil([&] { return X().Capture(window_).FractionDifferent(before, 8) > 0.05; },
                    kNoticeTimeout / 3)) {
        return true;
      }
    }
    return false;
  }

  Process app_;
  Process launcher_;
  WindowId window_ = 0;
};

TEST_F(SoakTest, TheLauncherOutlivesAServerThatComesAndGoes) {
  const int cycles = EnvironmentNumber("OSTREL_SOAK_CYCLES", 20);
  const auto seed = static_cast<unsigned>(EnvironmentNumber("OSTREL_SOAK_SEED", 1200));
  std::mt19937 engine(seed);
  std::uniform_int_distribution<int> pauseMs(100, 3000);

  app_ = XSession().StartLocalApp();
  launcher_ = XSession().StartLauncher({{"LANG", "C.UTF-8"}});
  const auto window = X().WaitForWindow(Session::LauncherTitle(), kWindowTimeout);
  ASSERT_TRUE(window.has_value()) << XSession().LogText(launcher_);
  window_ = *window;
  ASSERT_TRUE(WaitUntil(FirstPaintArrived, kPageTimeout)) << "the start page was never painted";
  ASSERT_TRUE(WaitUntil([&] { return X().ActiveWindow() == window_; }, kPageTimeout));
  std::cout << "[ soak     ] " << cycles << " cycles, seed " << seed << ", start "
            << MemoryOfTree(launcher_.Pid()).pssKb << " kB PSS\n";

  std::vector<Cycle> done;
  for (int n = 1; n <= cycles; ++n) {
    Cycle cycle;
    cycle.downMs = pauseMs(engine);
    cycle.upMs = pauseMs(engine);

    // Killed, so that the server is gone at once: asked to stop, the stand-in
    // would first serve the connection the engine keeps alive for up to 5 s.
    // Either way the system closes the launcher's connections.
    app_.KillGroup();
    EXPECT_EQ(app_.Wait(10s), std::optional<int>(128 + SIGKILL));
    ASSERT_TRUE(FollowALinkAndSeeItFail())
        << "cycle " << n << ": the launcher never showed the outage";
    std::this_thread::sleep_for(Millis(cycle.downMs));
    ASSERT_TRUE(launcher_.Running()) << "cycle " << n << ": the launcher exited in the outage";

    app_ = XSession().StartLocalApp();
    const auto started = Clock::now();
    ASSERT_TRUE(WaitUntil(BackOnAPage, kPageTimeout, 50ms))
        << "cycle " << n << ": not back on a page";
    cycle.recoveryMs = std::chrono::duration_cast<Millis>(Clock::now() - started).count();
    std::this_thread::sleep_for(Millis(cycle.upMs));
    ASSERT_TRUE(launcher_.Running()) << "cycle " << n << ": the launcher exited";
    cycle.memory = MemoryOfTree(launcher_.Pid());
    done.push_back(cycle);
    std::cout << "[ soak     ] cycle " << std::setw(3) << n << ": "
              << "down " << std::setw(4) << cycle.downMs << " ms, back on the page after "
              << std::setw(5) << cycle.recoveryMs << " ms, up " << std::setw(4) << cycle.upMs
              << " ms; own " << cycle.memory.ownKb << " kB, PSS " << cycle.memory.pssKb << " kB ("
              << cycle.memory.processes << ")\n"
              << std::flush;
  }

  long slowest = 0;
  for (const Cycle& cycle : done) slowest = std::max(slowest, cycle.recoveryMs);
  std::cout << "[ soak     ] slowest recovery " << slowest << " ms\n";
  // Only a run well past the engine's warm-up says anything about leaks; a
  // short run checks that the launcher survives and always comes back.
  if (cycles < 2 * kMemoryBaselineCycle) return;
  constexpr std::ptrdiff_t kWindow = 10;
  const auto growth = [&](long TreeMemory::*figure, const char* name) {
    const long baseline = Median(done.begin() + kMemoryBaselineCycle - kWindow,
                                 done.begin() + kMemoryBaselineCycle, figure);
    const long last = Median(done.end() - kWindow, done.end(), figure);
    const double grown = static_cast<double>(last - baseline) / static_cast<double>(baseline);
    std::cout << "[ soak     ] " << name << ", middle of cycles "
              << kMemoryBaselineCycle - kWindow + 1 << " to " << kMemoryBaselineCycle << ": "
              << baseline << " kB, of the last " << kWindow << ": " << last << " kB, "
              << std::showpos << std::fixed << std::setprecision(1) << grown * 100 << " %\n"
              << std::noshowpos;
    return grown;
  };
  growth(&TreeMemory::pssKb, "PSS");
  EXPECT_LT(growth(&TreeMemory::ownKb, "own memory"), kAllowedGrowth)
      << "the launcher's own memory keeps growing";
}

}  // namespace
}  // namespace ostrel::e2e
