/*
 * Measures each candidate's time to first paint, its memory once settled, and its CPU use and
 * wake-ups while idle. MeasureStartups first warms up the candidates that keep a profile, then
 * calls MeasureOne for each candidate in every round. All runs share one beacon server, so each
 * start is preceded by a count of the paints already known, and only a later one is taken as its
 * own.
 */
#include "Startup.h"

#include <cmath>
#include <iomanip>
#include <iostream>
#include <limits>
#include <optional>
#include <sstream>
#include <thread>

#include "Beacons.h"
#include "ProcessTree.h"

namespace ostrel::bench {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kNsPerMs = 1e6;

// Returns at once if the deadline has passed. Sleeping to a point in time keeps delays in noticing
// the paint out of the settle time: a paint at 10.0 s noticed at 10.2 s, with 3 s to settle,
// leaves 2.8 s to sleep.
void SleepUntilMonotonic(std::int64_t deadlineNs) {
  const std::int64_t left = deadlineNs - MonotonicNowNs();
  if (left > 0) std::this_thread::sleep_for(std::chrono::nanoseconds(left));
}

// A failed fetch counts as no paints.
std::size_t KnownPaints(int port) {
  const auto times = FetchBeaconTimes(port, kFirstPaint);
  return times ? times->size() : 0;
}

std::string Describe(const StartupSample& sample) {
  std::ostringstream text;
  text << std::fixed << std::setprecision(0) << "first paint " << sample.firstPaintMs << " ms, "
       << sample.pssMb << " MB PSS (" << sample.privateMb << " MB private) over "
       << sample.processes << " processes, idle " << sample.idleCpuMs << " ms CPU, "
       << sample.idleWakeups << " wake-ups (" << sample.idleOwnWakeups << " in the first process)";
  return text.str();
}

StartupSample MeasureOne(e2e::Session& session, const Candidate& candidate, const StartupPlan& plan,
                         std::vector<std::string>& notes) {
  // All seven fields start as NaN, so a run that never paints can return early with nothing that
  // looks like a reading.
  StartupSample sample{kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN};
  const std::size_t known = KnownPaints(plan.port);
  // Read before the process is created, so that creation is part of the first-paint time.
  const std::int64_t spawnNs = MonotonicNowNs();
  RunningCandidate running(session, candidate, plan.scratch);
  const pid_t root = running.RunningProcess().Pid();

  const std::optional<std::int64_t> paintNs =
      WaitForNewBeacon(plan.port, kFirstPaint, known, plan.paintTimeout);
  if (!paintNs) {
    notes.push_back(candidate.name + ": no first paint within " +
                    std::to_string(plan.paintTimeout.count() / 1000) + " s");
    return sample;
  }
  sample.firstPaintMs = static_cast<double>(*paintNs - spawnNs) / kNsPerMs;

  SleepUntilMonotonic(*paintNs + std::chrono::nanoseconds(plan.settle).count());
  // The memory, the process count and the first counters all use this one list, so they describe
  // the same set of processes.
  const std::vector<pid_t> tree = ProcessTree(root);
  const TreeMemory memory = ReadTreeMemory(tree);
  sample.pssMb = static_cast<double>(memory.pssKb) / 1024.0;
  sample.privateMb = static_cast<double>(memory.privateKb) / 1024.0;
  sample.processes = static_cast<double>(tree.size());

  const auto before = SampleCounters(tree);
  std::this_thread::sleep_for(plan.idle);
  // The tree is listed again because processes may have come or gone during the idle wait. The
  // idle figures are the growth between the two samples, not totals since the start.
  const auto after = SampleCounters(ProcessTree(root));
  const Growth growth = TreeGrowth(before, after);
  sample.idleCpuMs = growth.CpuMs();
  sample.idleWakeups = static_cast<double>(growth.wakeups);
  sample.idleOwnWakeups = static_cast<double>(ProcessGrowth(before, after, root).wakeups);
  return sample;
}

// A candidate with a kept profile starts warm: one run first fills it.
void WarmUp(e2e::Session& session, const Candidate& candidate, const StartupPlan& plan,
            std::vector<std::string>& notes) {
  // The run's timing is thrown away; only a missing paint leaves a trace, as a note. The settle
  // wait at the end applies either way, and the candidate is kept running through it.
  std::cerr << "[bench] warm-up run of " << candidate.name << "\n";
  const std::size_t known = KnownPaints(plan.port);
  RunningCandidate running(session, candidate, plan.scratch);
  if (!WaitForNewBeacon(plan.port, kFirstPaint, known, plan.paintTimeout)) {
    notes.push_back(candidate.name + ": the warm-up run never painted");
  }
  std::this_thread::sleep_for(plan.settle);
}

}  // namespace

StartupResults MeasureStartups(e2e::Session& session, const std::vector<Candidate>& candidates,
                               const StartupPlan& plan) {
  StartupResults results;
  for (const Candidate& candidate : candidates) {
    results.candidates.push_back(candidate.name);
    // All warm-ups finish before the first round, so none falls between measured runs.
    if (!candidate.keptHome.empty()) WarmUp(session, candidate, plan, results.notes);
  }
  for (int round = 1; round <= plan.rounds; ++round) {
    // Going through all candidates within each round spreads a slow drift of the machine over
    // them, instead of loading it onto whichever runs last.
    for (const Candidate& candidate : candidates) {
      const StartupSample sample = MeasureOne(session, candidate, plan, results.notes);
      // Failed runs are stored too, as NaN; skipping them would shift later samples and break the
      // pairing by index.
      results.samples[candidate.name].push_back(sample);
      std::cerr << "[bench] round " << round << "/" << plan.rounds << " " << candidate.name << ": "
                << (std::isnan(sample.firstPaintMs) ? std::string("no paint") : Describe(sample))
                << "\n";
      // Let the ended tree's memory and sockets go before the next start.
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
  }
  return results;
}

}  // namespace ostrel::bench
