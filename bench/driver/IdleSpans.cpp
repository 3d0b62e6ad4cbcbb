/*
 * Measures the CPU time and wake-ups of each candidate's process tree in back-to-back spans after
 * its first paint, then holds the launcher against the reference engine. MeasureIdleSpans fills an
 * IdleResults round by round; the check, table and JSON functions only read it. The checks and the
 * table work on the median over the rounds of one span, picked through a pointer to an IdleSpan
 * member, while the JSON keeps the single readings. A run that did not paint stays in the results
 * as an empty list, so the rounds keep their places.
 */
#include "IdleSpans.h"

#include <algorithm>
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
constexpr const char* kLauncher = "ostrel";
constexpr const char* kReference = "floor-nocomp";
constexpr double kLastSpanLimit = 1.10;
constexpr double kAnySpanLimit = 2.0;
// Every span as quiet as the bare engine's: within 20 %, or within a small
// count where the engine itself hardly wakes (a ratio of near-zero figures
// says nothing).
constexpr double kEverySpanLimit = 1.2;
// With a reference of 2 wake-ups the limit is max(2.4, 7) = 7. The ratio takes over above 25,
// where 1.2 x 25 and 25 + 5 are both 30.
constexpr double kEverySpanWakeupSlack = 5;
// The same crossover for CPU time lies at 50 ms: 1.2 x 50 and 50 + 10 are both 60.
constexpr double kEverySpanCpuSlackMs = 10;

using Member = double IdleSpan::*;

// One launch of one candidate: the counters are sampled at the paint and at the end of each span,
// and neighbouring samples are subtracted. Without a paint the result is empty and a note says
// why.
std::vector<IdleSpan> MeasureOne(e2e::Session& session, const Candidate& candidate,
                                 const IdlePlan& plan, std::vector<std::string>& notes) {
  // Counted before the launch, so that beacons of earlier runs on this port are not taken for this
  // one's paint. Counting afterwards could include the new paint and leave the wait to time out.
  const auto known = FetchBeaconTimes(plan.port, kFirstPaint);
  RunningCandidate running(session, candidate, plan.scratch);
  const pid_t root = running.RunningProcess().Pid();
  const auto paint =
      WaitForNewBeacon(plan.port, kFirstPaint, known ? known->size() : 0, plan.paintTimeout);
  if (!paint) {
    notes.push_back("idle: " + candidate.name + " never painted");
    return {};
  }
  std::vector<IdleSpan> spans;
  // The tree is walked again for every sample, so that processes started since the last one are
  // looked at too.
  auto before = SampleCounters(ProcessTree(root));
  for (int i = 0; i < plan.spans; ++i) {
    // Each span ends at a fixed time after the paint, whatever the reads took.
    const std::int64_t endNs =
        *paint + std::chrono::nanoseconds(plan.span).count() * static_cast<std::int64_t>(i + 1);
    // With 15 s spans the second ends 30 s after the paint. If the first sample took 200 ms, this
    // sleep is 14.8 s, so delays do not add up. The paint's time and MonotonicNowNs must be on the
    // same clock.
    const std::int64_t leftNs = endNs - MonotonicNowNs();
    if (leftNs > 0) std::this_thread::sleep_for(std::chrono::nanoseconds(leftNs));
    const auto after = SampleCounters(ProcessTree(root));
    const Growth tree = TreeGrowth(before, after);
    spans.push_back({tree.CpuMs(), static_cast<double>(tree.wakeups),
                     static_cast<double>(ProcessGrowth(before, after, root).wakeups)});
    // The end sample of one span is the start of the next: nothing between two spans goes
    // uncounted, the cost of sampling included.
    before = after;
  }
  return spans;
}

// The median over the rounds of one span's figure.
std::optional<double> SpanMedian(const IdleResults& results, const std::string& candidate,
                                 std::size_t span, Member member) {
  const auto found = results.runs.find(candidate);
  if (found == results.runs.end()) return std::nullopt;
  // A run without this span, such as one that did not paint, enters as NaN instead of being
  // dropped here; Summarize decides whether a median is left.
  std::vector<double> values;
  for (const auto& run : found->second)
    values.push_back(span < run.size() ? run[span].*member : kNaN);
  const auto summary = Summarize(values);
  return summary ? std::optional<double>(summary->median) : std::nullopt;
}

// The longest run counts, so that one launch that did not paint does not shorten the table. It is
// 0 when no run has a span.
std::size_t SpanCount(const IdleResults& results) {
  std::size_t count = 0;
  for (const auto& [name, runs] : results.runs) {
    for (const auto& run : runs) count = std::max(count, run.size());
  }
  return count;
}

// The launcher against the reference, span by span: the last within
// kLastSpanLimit, none above kAnySpanLimit. `slack` is added to the
// reference's figure (for CPU time a clock tick, 10 ms: the checks were set
// when CPU time was read in ticks, and keep that margin).
void SpanChecks(const IdleResults& results, const char* what, Member member, double slack,
                std::vector<Check>& checks) {
  const std::size_t spans = SpanCount(results);
  const std::string last =
      std::string("idle ") + what + ", last 15 s span <= floor-nocomp's + 10 %";
  const std::string any = std::string("idle ") + what + ", no 15 s span above 2x floor-nocomp's";
  // Nothing was measured: both checks are still listed, with no figure and no verdict.
  if (spans == 0) {
    checks.push_back({last, "", std::nullopt});
    checks.push_back({any, "", std::nullopt});
    return;
  }
  std::string measured;
  bool anyMeets = true;
  std::optional<bool> lastMeets;
  std::string lastMeasured;
  for (std::size_t i = 0; i < spans; ++i) {
    const auto own = SpanMedian(results, kLauncher, i, member);
    const auto reference = SpanMedian(results, kReference, i, member);
    if (!own || !reference) {
      checks.push_back({any, "", std::nullopt});
      return;
    }
    if (i > 0) measured += ' ';
    measured += Fixed(*own, 0) + "/" + Fixed(*reference, 0);
    // The slack is scaled along with the reference. For a reference of 40 ms and a slack of 10 ms,
    // this limit is 2 x 50 = 100 ms and the last span's 1.1 x 50 = 55 ms.
    anyMeets = anyMeets && *own <= kAnySpanLimit * (*reference + slack);
    if (i + 1 == spans) {
      lastMeets = *own <= kLastSpanLimit * (*reference + slack);
      lastMeasured = Fixed(*own, 0) + " (floor-nocomp " + Fixed(*reference, 0) + ")";
    }
  }
  checks.push_back({last, lastMeasured, lastMeets});
  checks.push_back({any, measured, anyMeets});
}

// Every span of the launcher's within kEverySpanLimit x the reference's, or
// within `slack` of it.
void EverySpanCheck(const IdleResults& results, const char* what, Member member, double slack,
                    std::vector<Check>& checks) {
  const std::string target = std::string("idle ") + what +
                             ", every 15 s span <= 1.2x floor-nocomp's (or + " + Fixed(slack, 0) +
                             ")";
  const std::size_t spans = SpanCount(results);
  std::string measured;
  bool meets = spans > 0;
  for (std::size_t i = 0; i < spans; ++i) {
    const auto own = SpanMedian(results, kLauncher, i, member);
    const auto reference = SpanMedian(results, kReference, i, member);
    if (!own || !reference) {
      // One missing median voids the whole check: the cleared text makes the last line below
      // report no verdict instead of a failure.
      meets = false;
      measured.clear();
      break;
    }
    if (i > 0) measured += ' ';
    measured += Fixed(*own, 0) + "/" + Fixed(*reference, 0);
    // The looser of the two limits applies. Unlike in SpanChecks, the slack is not multiplied by
    // the ratio.
    meets = meets && *own <= std::max(kEverySpanLimit * *reference, *reference + slack);
  }
  checks.push_back({target, measured, measured.empty() ? std::nullopt : std::optional(meets)});
}

}  // namespace

// Each round goes through all the candidates before the next begins, so a slow change in the
// machine's load touches them alike.
IdleResults MeasureIdleSpans(e2e::Session& session, const std::vector<Candidate>& candidates,
                             const IdlePlan& plan) {
  IdleResults results;
  results.span = plan.span;
  // The table follows this order; the map of runs would sort the candidates by name.
  for (const Candidate& candidate : candidates) results.candidates.push_back(candidate.name);
  for (int round = 1; round <= plan.rounds; ++round) {
    for (const Candidate& candidate : candidates) {
      const auto spans = MeasureOne(session, candidate, plan, results.notes);
      results.runs[candidate.name].push_back(spans);
      std::cerr << "[bench] idle, round " << round << "/" << plan.rounds << " " << candidate.name
                << ":";
      for (const IdleSpan& span : spans) {
        std::cerr << " [" << span.cpuMs << " ms, " << span.wakeups << " (" << span.ownWakeups
                  << ")]";
      }
      std::cerr << "\n";
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
  }
  return results;
}

void IdleChecks(const IdleResults& results, std::vector<Check>& checks) {
  SpanChecks(results, "wake-ups (tree)", &IdleSpan::wakeups, 0, checks);
  SpanChecks(results, "CPU ms (tree)", &IdleSpan::cpuMs, TicksToMs(1), checks);
  EverySpanCheck(results, "wake-ups (tree)", &IdleSpan::wakeups, kEverySpanWakeupSlack, checks);
  EverySpanCheck(results, "CPU ms (tree)", &IdleSpan::cpuMs, kEverySpanCpuSlackMs, checks);
}

void RenderIdle(const IdleResults& results, std::ostringstream& out) {
  const std::size_t spans = SpanCount(results);
  // Whole seconds, for the column heads: spans of 15000 ms give "0-15 s", "15-30 s" and so on.
  const long seconds = static_cast<long>(results.span.count() / 1000);
  out << "\nIdle from the first paint, " << spans << " spans of " << seconds
      << " s; median over the rounds\n";
  out << std::left << std::setw(36) << "";
  for (std::size_t i = 0; i < spans; ++i) {
    out << std::right << std::setw(10)
        << (std::to_string(i * seconds) + "-" + std::to_string((i + 1) * seconds) + " s");
  }
  out << "\n";
  const std::pair<const char*, Member> rows[] = {{"CPU ms, tree", &IdleSpan::cpuMs},
                                                 {"wake-ups, tree", &IdleSpan::wakeups},
                                                 {"wake-ups, 1st process", &IdleSpan::ownWakeups}};
  for (const std::string& name : results.candidates) {
    for (const auto& [label, member] : rows) {
      out << "  " << std::left << std::setw(14) << name << std::setw(20) << label << std::right;
      for (std::size_t i = 0; i < spans; ++i) {
        const auto value = SpanMedian(results, name, i, member);
        out << std::setw(10) << (value ? Fixed(*value, 0) : "-");
      }
      out << "\n";
    }
  }
}

// Writes the readings of every round, not medians. A round that did not paint becomes three empty
// arrays, and the candidates come in the map's name order.
std::string IdleJson(const IdleResults& results) {
  std::vector<std::pair<std::string, std::string>> candidates;
  for (const auto& [name, runs] : results.runs) {
    std::vector<std::string> rounds;
    for (const auto& run : runs) {
      std::vector<double> cpu;
      std::vector<double> wakeups;
      std::vector<double> own;
      for (const IdleSpan& span : run) {
        cpu.push_back(span.cpuMs);
        wakeups.push_back(span.wakeups);
        own.push_back(span.ownWakeups);
      }
      rounds.push_back(json::Object({{"cpu_ms", json::Numbers(cpu)},
                                     {"wakeups", json::Numbers(wakeups)},
                                     {"own_wakeups", json::Numbers(own)}}));
    }
    candidates.emplace_back(name, json::Array(rounds));
  }
  return json::Object({{"span_s", json::Number(static_cast<double>(results.span.count()) / 1000)},
                       {"candidates", json::Object(candidates)},
                       {"notes", json::Strings(results.notes)}});
}

}  // namespace ostrel::bench
