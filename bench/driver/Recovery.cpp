#include "Recovery.h"

#include <iomanip>
#include <iostream>
#include <limits>
#include <optional>
#include <random>
#include <thread>

#include "Beacons.h"
#include "support/Wait.h"
#include "support/x11/Image.h"

namespace ostrel::bench {
namespace {

using namespace std::chrono_literals;
// Holds the place of a time that could not be had, so that the three lists of the cold runs stay
// in step, index for index.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kNsPerMs = 1e6;
// Long enough for the launcher's next attempt in any case; until then the
// benchmark sends nothing, so the stand-in's first connection is the launcher's.
constexpr auto kHandsOff = 3s;
constexpr auto kPaintTimeout = 30s;

struct StartedApp {
  e2e::Process process;
  std::int64_t listeningNs = 0;
};

// The stand-in reports on its standard output once its socket accepts; that
// moment, not the spawn, is when the server answers.
std::optional<StartedApp> StartLocalApp(e2e::Session& session, const RecoveryPlan& plan) {
  StartedApp app;
  app.process = session.Start({plan.localApp.string(), "--port", std::to_string(plan.port),
                               "--drop-folder", plan.dropFolder.string(), "--print-port"},
                              {}, true);
  const auto line = app.process.WaitForLine(
      [](const std::string& text) { return text.rfind("listening on", 0) == 0; }, 10s);
  // Read before the result is looked at, so that nothing comes between the line's arrival and the
  // time.
  app.listeningNs = MonotonicNowNs();
  if (!line) return std::nullopt;
  return app;
}

// From 2,000,000,000 to 2,750,000,000 ns is 750 ms.
double Ms(std::int64_t fromNs, std::int64_t toNs) {
  return static_cast<double>(toNs - fromNs) / kNsPerMs;
}

void MeasureColdStarts(e2e::Session& session, const Candidate& launcher, const RecoveryPlan& plan,
                       RecoveryResults& results) {
  std::mt19937 random(plan.seed);
  std::uniform_int_distribution<long> delayMs(plan.minDelay.count(), plan.maxDelay.count());
  for (int run = 1; run <= plan.coldRuns; ++run) {
    const auto delay = std::chrono::milliseconds(delayMs(random));
    RunningCandidate running(session, launcher, plan.scratch);
    std::this_thread::sleep_for(delay);
    auto app = StartLocalApp(session, plan);
    if (!app) {
      results.notes.push_back("recovery run " + std::to_string(run) +
                              ": the stand-in did not start");
      continue;
    }
    std::this_thread::sleep_for(kHandsOff);
    const std::int64_t ownFirstRequestNs = MonotonicNowNs();
    const auto paint = WaitForNewBeacon(plan.port, kFirstPaint, 0, kPaintTimeout);
    const auto firstRequest = FetchBeaconTimes(plan.port, kFirstRequest);
    results.delayMs.push_back(static_cast<double>(delay.count()));
    if (!paint) {
      results.fromListeningMs.push_back(kNaN);
      results.fromFirstRequestMs.push_back(kNaN);
      results.notes.push_back("recovery run " + std::to_string(run) + ": no first paint");
    } else {
      results.fromListeningMs.push_back(Ms(app->listeningNs, *paint));
      const bool launchersRequest =
          firstRequest && !firstRequest->empty() && firstRequest->front() < ownFirstRequestNs;
      results.fromFirstRequestMs.push_back(launchersRequest ? Ms(firstRequest->front(), *paint)
                                                            : kNaN);
    }
    std::cerr << "[bench] recovery " << run << "/" << plan.coldRuns << ": stand-in after "
              << delay.count() << " ms, page " << std::fixed << std::setprecision(0)
              << results.fromListeningMs.back() << " ms after it listened, "
              << results.fromFirstRequestMs.back() << " ms after the first request\n";
    running.Stop();
    app->process.Terminate();
  }
}

// Follows the page's first link by the keyboard, as a person would, and waits
// until the window changes: with the server down, to the launcher's logo.
bool FollowLinkAndSeeTheOutage(e2e::Session& session, e2e::WindowId window) {
  // The picture is taken after Tab, so that the focus mark it draws is not taken for the new page.
  // More than 5% of the window must then change within 5 s of Return; if not, the next attempt
  // tabs onward.
  for (int attempt = 0; attempt < 3; ++attempt) {
    session.UserInput().Key("Tab");
    const e2e::Image before = session.X().Capture(window);
    session.UserInput().Key("Return");
    if (e2e::WaitUntil(
            [&] { return session.X().Capture(window).FractionDifferent(before, 8) > 0.05; }, 5s,
            50ms)) {
      return true;
    }
  }
  return false;
}

void MeasureRestarts(e2e::Session& session, const Candidate& launcher, const RecoveryPlan& plan,
                     RecoveryResults& results) {
  auto app = StartLocalApp(session, plan);
  if (!app) {
    results.notes.push_back("restart: the stand-in did not start");
    return;
  }
  RunningCandidate running(session, launcher, plan.scratch);
  // The window must be there, painted and active: the keys that follow the link go to whichever
  // window has the focus.
  const auto window = session.X().WaitForWindow(e2e::Session::LauncherTitle(), 60s);
  if (!window || !WaitForNewBeacon(plan.port, kFirstPaint, 0, 60s) ||
      !e2e::WaitUntil([&] { return session.X().ActiveWindow() == *window; }, 30s)) {
    results.notes.push_back("restart: the launcher's page never came up with the focus");
    return;
  }
  for (int cycle = 1; cycle <= plan.restartCycles; ++cycle) {
    app->process.Terminate();
    if (!FollowLinkAndSeeTheOutage(session, *window)) {
      results.notes.push_back("restart cycle " + std::to_string(cycle) +
                              ": the launcher never showed the outage");
      return;
    }
    // Started only once the outage is on the screen, so that the time covers the launcher's return
    // from it and not a page that never noticed.
    app = StartLocalApp(session, plan);
    if (!app) {
      results.notes.push_back("restart cycle " + std::to_string(cycle) +
                              ": the stand-in did not start");
      return;
    }
    const auto paint = WaitForNewBeacon(plan.port, kFirstPaint, 0, kPaintTimeout);
    results.restartFromListeningMs.push_back(paint ? Ms(app->listeningNs, *paint) : kNaN);
    std::cerr << "[bench] restart " << cycle << "/" << plan.restartCycles << ": page " << std::fixed
              << std::setprecision(0) << results.restartFromListeningMs.back()
              << " ms after the stand-in listened again\n";
    // Without a page there is no link to follow in the next cycle.
    if (!paint) return;
    std::this_thread::sleep_for(1s);
  }
}

}  // namespace

RecoveryResults MeasureRecovery(e2e::Session& session, const Candidate& launcher,
                                const RecoveryPlan& plan) {
  RecoveryResults results;
  MeasureColdStarts(session, launcher, plan, results);
  MeasureRestarts(session, launcher, plan, results);
  return results;
}

}  // namespace ostrel::bench
