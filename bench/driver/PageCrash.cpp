/*
 * Times how long the launcher's page takes to paint again after its web process is killed. One
 * launcher stays open for the whole series; each run pauses, finds the current web process, kills
 * it and waits for the next first-paint beacon. The series ends at the first failure, so there may
 * be fewer figures than planned runs. The check, table and JSON functions read the collected
 * results.
 */
#include "PageCrash.h"

#include <signal.h>

#include <fstream>
#include <iomanip>
#include <iostream>
#include <limits>
#include <optional>
#include <thread>

#include "Beacons.h"
#include "Json.h"
#include "ProcessTree.h"
#include "Stats.h"

namespace ostrel::bench {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kNsPerMs = 1e6;
// The kernel keeps 15 characters of a program's name.
constexpr std::string_view kWebProcessName = "WebKitWebProces";

// Searches only the launcher's own tree, so a web process of another program is not hit. A process
// that ends during the search has no readable name and is passed over.
std::optional<pid_t> WebProcessOf(pid_t root) {
  for (const pid_t pid : ProcessTree(root)) {
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    if (std::getline(comm, name) && name.rfind(kWebProcessName, 0) == 0) return pid;
  }
  return std::nullopt;
}

}  // namespace

PageCrashResults MeasurePageCrashes(e2e::Session& session, const Candidate& launcher,
                                    const PageCrashPlan& plan) {
  PageCrashResults results;
  const auto known = FetchBeaconTimes(plan.port, kFirstPaint);
  // The number of paints already accounted for. With 3 old beacons the launcher's own paint is the
  // 4th, and the first one after a kill the 5th; without the step after each paint, the next wait
  // could take an old beacon for the new one.
  std::size_t paints = known ? known->size() : 0;
  RunningCandidate running(session, launcher, plan.scratch);
  const pid_t root = running.RunningProcess().Pid();
  if (!WaitForNewBeacon(plan.port, kFirstPaint, paints, plan.paintTimeout)) {
    results.notes.push_back("page crash: the launcher's page never came up");
    return results;
  }
  ++paints;
  for (int run = 1; run <= plan.runs; ++run) {
    std::this_thread::sleep_for(plan.between);
    // Looked up anew in each run, because the killed process is replaced by one with another pid.
    const auto web = WebProcessOf(root);
    if (!web) {
      results.notes.push_back("page crash " + std::to_string(run) + ": no web process to end");
      return results;
    }
    // Read before the signal is sent, so that the time includes the kill itself.
    const std::int64_t killNs = MonotonicNowNs();
    ::kill(*web, SIGKILL);
    const auto paint = WaitForNewBeacon(plan.port, kFirstPaint, paints, plan.paintTimeout);
    if (!paint) {
      // The failed run is kept as NaN, which the JSON shows as null.
      results.backMs.push_back(kNaN);
      results.notes.push_back("page crash " + std::to_string(run) + ": the page never came back");
      return results;
    }
    ++paints;
    // Both times are in nanoseconds: a difference of 850,000,000 gives 850 ms.
    results.backMs.push_back(static_cast<double>(*paint - killNs) / kNsPerMs);
    std::cerr << "[bench] page crash " << run << "/" << plan.runs << ": page back after "
              << Fixed(results.backMs.back(), 0) << " ms\n";
  }
  return results;
}

void PageCrashChecks(const PageCrashResults& results, std::vector<Check>& checks) {
  const auto summary = Summarize(results.backMs);
  const char* median = "web process killed: page back, median <= 1.0 s";
  const char* p95 = "web process killed: page back, 95th percentile <= 1.5 s";
  // With no figures to sum up, both checks are listed without a verdict.
  if (!summary) {
    checks.push_back({median, "", std::nullopt});
    checks.push_back({p95, "", std::nullopt});
    return;
  }
  checks.push_back({median, Fixed(summary->median, 0) + " ms", summary->median <= 1000});
  checks.push_back({p95, Fixed(summary->p95, 0) + " ms", summary->p95 <= 1500});
}

void RenderPageCrashes(const PageCrashResults& results, std::ostringstream& out) {
  out << "\nWeb process killed (SIGKILL) under the open start page; ms   median      p95   "
         "min-max   runs\n";
  const auto summary = Summarize(results.backMs);
  out << "  " << std::left << std::setw(52) << "kill -> the page's first paint again" << std::right;
  if (!summary) {
    out << std::setw(8) << "-\n";
    return;
  }
  out << std::setw(8) << Fixed(summary->median, 0) << std::setw(9) << Fixed(summary->p95, 0)
      << std::setw(10) << (Fixed(summary->min, 0) + "-" + Fixed(summary->max, 0)) << std::setw(7)
      << summary->count << "\n";
}

std::string PageCrashJson(const PageCrashResults& results) {
  return json::Object(
      {{"back_ms", json::Numbers(results.backMs)}, {"notes", json::Strings(results.notes)}});
}

}  // namespace ostrel::bench
