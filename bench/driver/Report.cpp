/*
 * Turns a BenchReport into verdicts, a text table and a JSON document. EvaluateChecks goes through
 * the sections that are present, and both RenderTable and RenderJson take their verdicts from it,
 * so the two outputs are judged by the same limits. The start-up figures pass through Column,
 * which draws one field out of a candidate's samples, and then into a summary or a ratio of pairs.
 * Missing data travels as an empty list, an empty optional or NaN, and ends as "n/a" or "not
 * measured" instead of a miss.
 */
#include "Report.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <sstream>

#include "Json.h"
#include "ProcessTree.h"
#include "Stats.h"

namespace ostrel::bench {
namespace {

using Member = double StartupSample::*;

// One start-up figure. RenderStartup and StartupJson both loop over the table of these, so an
// entry added there appears in both outputs. The precision is for the text table alone; the JSON
// gets the values unrounded.
struct Metric {
  const char* label;
  const char* key;  // in the JSON
  Member member;
  int precision;
};

// A label should stay below the 26 columns RenderStartup gives it: setw pads short text but does
// not cut long text, which would push the row's cells to the right.
constexpr Metric kStartupMetrics[] = {
    {"first paint, ms", "first_paint_ms", &StartupSample::firstPaintMs, 0},
    {"PSS 3 s after, MB", "pss_mb", &StartupSample::pssMb, 0},
    {"  of it private, MB", "private_mb", &StartupSample::privateMb, 0},
    {"processes", "processes", &StartupSample::processes, 0},
    {"idle CPU over 10 s, ms", "idle_cpu_ms", &StartupSample::idleCpuMs, 0},
    {"idle wake-ups, tree", "idle_wakeups", &StartupSample::idleWakeups, 0},
    {"idle wake-ups, 1st proc.", "idle_own_wakeups", &StartupSample::idleOwnWakeups, 0},
};

// Must be the launcher's key in the samples. Under another name Column finds nothing for it, and
// there is no launcher figure to compare.
constexpr const char* kLauncher = "ostrel";
constexpr double kMiB = 1024.0 * 1024.0;

// The values keep the order of the samples, so that index i is the same round for two candidates,
// as the ratios of pairs need. A candidate that was not run gives an empty list, not an error.
std::vector<double> Column(const StartupResults& results, const std::string& candidate,
                           Member member) {
  const auto found = results.samples.find(candidate);
  if (found == results.samples.end()) return {};
  std::vector<double> values(found->second.size());
  std::transform(found->second.begin(), found->second.end(), values.begin(),
                 [member](const StartupSample& sample) { return sample.*member; });
  return values;
}

// The launcher is the numerator, so below 1 it took less than the other: 400 ms against 500 ms is
// 0.80.
std::optional<double> LauncherRatio(const StartupResults& results, const std::string& other,
                                    Member member) {
  return MedianPairRatio(Column(results, kLauncher, member), Column(results, other, member));
}

// Empty when there is nothing to summarize, which lets a caller test two medians before it
// compares them.
std::optional<double> Median(const std::vector<double>& values) {
  const auto summary = Summarize(values);
  return summary ? std::optional<double>(summary->median) : std::nullopt;
}

// The same median for callers that work in plain doubles: they must ask std::isnan before
// comparing, since a comparison with NaN is false and would read as a missed target.
double MedianOrNaN(const std::vector<double>& values) {
  const auto summary = Summarize(values);
  return summary ? summary->median : NAN;
}

// The unrounded ratio is judged and the rounded one shown: 0.804 prints as "0.80x" and still
// misses a limit of 0.80. A ratio equal to the limit meets it in both directions. Without a ratio
// the verdict stays empty.
Check RatioCheck(const std::string& target, std::optional<double> ratio, double limit,
                 bool atMost) {
  if (!ratio) return {target, "", std::nullopt};
  return {target, Fixed(*ratio, 2) + "x", atMost ? *ratio <= limit : *ratio >= limit};
}

// Adds the same eight checks in the same order whatever was measured, so a candidate left out
// shows as not measured instead of vanishing from the list. Two limits stand against floor-nocomp:
// a ratio of 0.95 misses the first and meets the second.
void StartupChecks(const StartupResults& results, std::vector<Check>& checks) {
  const Member paint = &StartupSample::firstPaintMs;
  const Member pss = &StartupSample::pssMb;
  checks.push_back(RatioCheck("first paint <= 0.80x floor (engine defaults)",
                              LauncherRatio(results, "floor", paint), 0.80, true));
  checks.push_back(RatioCheck("first paint <= 0.95x Chromium app mode, warm profile",
                              LauncherRatio(results, "chromium", paint), 0.95, true));
  // The engine with the launcher's own settings: what is left is the
  // launcher's work, which should overlap with the engine's start.
  checks.push_back(RatioCheck("first paint <= 0.90x floor-nocomp (the launcher's settings)",
                              LauncherRatio(results, "floor-nocomp", paint), 0.90, true));
  // The limit for this engine: nothing of the launcher's own left in the way.
  checks.push_back(RatioCheck("first paint <= 1.00x floor-nocomp",
                              LauncherRatio(results, "floor-nocomp", paint), 1.00, true));
  checks.push_back(
      RatioCheck("PSS <= 0.75x floor", LauncherRatio(results, "floor", pss), 0.75, true));
  checks.push_back(
      RatioCheck("PSS <= 0.70x Chromium", LauncherRatio(results, "chromium", pss), 0.70, true));

  // "No CPU time" can only mean none beyond what the bare engine takes, within
  // a clock tick (10 ms), as the check was set when CPU time came in ticks.
  const auto cpu = Median(Column(results, kLauncher, &StartupSample::idleCpuMs));
  // The medians are compared by a fixed margin and not by a ratio, so a floor of 0 ms still gives
  // a usable limit. At 100 ticks a second the margin is 10 ms: with the floor at 30 ms, 38 ms
  // meets and 41 ms misses.
  const auto floorCpu = Median(Column(results, "floor", &StartupSample::idleCpuMs));
  if (cpu && floorCpu) {
    checks.push_back({"idle: no CPU time beyond the floor's over 10 s",
                      Fixed(*cpu, 0) + " ms (floor " + Fixed(*floorCpu, 0) + " ms)",
                      *cpu <= *floorCpu + TicksToMs(1)});
  } else {
    checks.push_back({"idle: no CPU time beyond the floor's over 10 s", "", std::nullopt});
  }
  // A periodic timer of the launcher's own would wake its first process: even
  // a slow 1 s timer adds 10 over the span. Fewer than that is the engine's noise.
  const auto own = Median(Column(results, kLauncher, &StartupSample::idleOwnWakeups));
  // The comparison below is strict, because a 1 s timer adds just 10: with the floor at 12, a
  // median of 21 meets and 22 misses.
  const auto floorOwn = Median(Column(results, "floor", &StartupSample::idleOwnWakeups));
  if (own && floorOwn) {
    checks.push_back({"idle: no periodic wake-ups of its own (first process vs floor's)",
                      Fixed(*own, 0) + " in 10 s (floor " + Fixed(*floorOwn, 0) + ")",
                      *own < *floorOwn + 10});
  } else {
    checks.push_back(
        {"idle: no periodic wake-ups of its own (first process vs floor's)", "", std::nullopt});
  }
}

// Gives a pointer into the results, valid only while they live and their list of variants is
// unchanged, or null when no variant has that name.
const SessionBusVariantResult* FindVariant(const SessionBusResults& results,
                                           const std::string& name) {
  const auto found =
      std::find_if(results.variants.begin(), results.variants.end(),
                   [&](const SessionBusVariantResult& variant) { return variant.name == name; });
  return found == results.variants.end() ? nullptr : &*found;
}

// A stall waits out D-Bus's 25 s activation timeout; two seconds over the
// start without any bus is far below that and far above the noise.
void SessionBusChecks(const SessionBusResults& results, std::vector<Check>& checks) {
  const char* target = "start-up does not wait for a missing desktop portal";
  const auto* base = FindVariant(results, "disabled");
  const auto* portal = FindVariant(results, "portal-hangs");
  // A variant that was not run and one without a usable time both become NaN here, so one test
  // below covers both.
  const double baseMedian = base != nullptr ? MedianOrNaN(base->firstPaintMs) : NAN;
  const double portalMedian = portal != nullptr ? MedianOrNaN(portal->firstPaintMs) : NAN;
  if (std::isnan(baseMedian) || std::isnan(portalMedian)) {
    checks.push_back({target, "", std::nullopt});
    return;
  }
  // With 900 ms without a bus, up to 2900 ms meets.
  checks.push_back({target,
                    Fixed(portalMedian, 0) + " ms (no bus: " + Fixed(baseMedian, 0) + " ms)",
                    portalMedian <= baseMedian + 2000});
}

// An accessibility bus that never answers against a bus without one: GTK and
// the engine used to wait out D-Bus's timeout for it. The same private bus
// but for the hanging service, so that the difference is the stall's alone.
// The launcher gives the bus half a second to answer before it starts the
// engine without it: that wait, and a fifth more, is all a stall may cost.
// (A shorter wait would cost the pages their screen reader wherever starting
// the bus takes longer, 0.1-0.2 s on a loaded machine.)
void AccessibilityBusCheck(const SessionBusResults& results, std::vector<Check>& checks) {
  // Stands for the launcher's own wait, and the target's text repeats it as 0.5 s: the three have
  // to change together.
  constexpr double kBusWaitMs = 500;
  const char* target =
      "start with a stalled accessibility bus <= without one + 1.2x its 0.5 s wait";
  const auto* none = FindVariant(results, "no-services");
  const auto* stalled = FindVariant(results, "a11y-hangs");
  const double noneMedian = none != nullptr ? MedianOrNaN(none->firstPaintMs) : NAN;
  const double stalledMedian = stalled != nullptr ? MedianOrNaN(stalled->firstPaintMs) : NAN;
  // A median of zero or less is no start-up time to compare with, so it counts as not measured.
  if (std::isnan(noneMedian) || std::isnan(stalledMedian) || noneMedian <= 0) {
    checks.push_back({target, "", std::nullopt});
    return;
  }
  // The limit is 1.2 x 500 = 600 ms. From 1000 ms without the service to 1550 ms with the stalled
  // one costs 550 ms and meets; 1650 ms misses. A stalled start that happens to be faster gives a
  // negative cost, which meets too.
  const double costMs = stalledMedian - noneMedian;
  checks.push_back({target,
                    Fixed(costMs, 0) + " ms more (" + Fixed(stalledMedian, 0) + " ms, without " +
                        Fixed(noneMedian, 0) + " ms)",
                    costMs <= 1.2 * kBusWaitMs});
}

// Only the cold runs' times from listening are judged; the times from the first request and those
// of the restarts are reported without a limit. Both checks are added even when there is no
// summary, so that the list keeps its entries.
void RecoveryChecks(const RecoveryResults& results, std::vector<Check>& checks) {
  const auto summary = Summarize(results.fromListeningMs);
  if (!summary) {
    checks.push_back({"recovery: median <= 1.0 s after the server answers", "", std::nullopt});
    checks.push_back({"recovery: 95th percentile <= 1.2 s", "", std::nullopt});
    return;
  }
  checks.push_back({"recovery: median <= 1.0 s after the server answers",
                    Fixed(summary->median, 0) + " ms", summary->median <= 1000});
  checks.push_back(
      {"recovery: 95th percentile <= 1.2 s", Fixed(summary->p95, 0) + " ms", summary->p95 <= 1200});
}

// The order of the arguments decides what the ratio means. For the large file cp's time is on top,
// which makes it a throughput that must be high enough: cp in 2.0 s against 2.5 s gives 0.80 and
// misses 0.9. For the small files our time is on top, and it must be low enough.
void CopyChecks(const CopyResults& results, std::vector<Check>& checks) {
  // Throughput ratio of one round: cp's time over ours.
  checks.push_back(RatioCheck("drop copy, 1 GiB: throughput >= 0.9x cp",
                              MedianPairRatio(results.largeCpS, results.largeOstrelS), 0.9, false));
  checks.push_back(RatioCheck("drop copy, 10,000 x 4 KiB: time <= 1.2x cp",
                              MedianPairRatio(results.smallOstrelS, results.smallCpS), 1.2, true));
}

void RenderStartup(const StartupResults& results, std::ostringstream& out) {
  constexpr int kLabel = 26;
  constexpr int kCell = 21;
  // Taken from the first candidate in the map and printed for all of them; the test for an empty
  // map comes first because begin() could not be dereferenced then.
  const int rounds =
      results.samples.empty() ? 0 : static_cast<int>(results.samples.begin()->second.size());
  out << "\nStart-up, memory, idle: " << rounds
      << " rounds, one fresh process each, candidates interleaved; median (min-max)\n";
  // The empty cell sets the names above their columns. setw holds for the next output only and is
  // given again for each cell, while left and right stay until changed.
  out << std::left << std::setw(kLabel) << "";
  for (const std::string& name : results.candidates) out << std::right << std::setw(kCell) << name;
  out << "\n";
  for (const Metric& metric : kStartupMetrics) {
    out << std::left << std::setw(kLabel) << metric.label;
    for (const std::string& name : results.candidates) {
      out << std::right << std::setw(kCell)
          << SpreadText(Column(results, name, metric.member), metric.precision);
    }
    out << "\n";
  }
  out << "ratios, median of the rounds' pairs:\n";
  for (const std::string& other : results.candidates) {
    // The launcher against itself would say nothing.
    if (other == kLauncher) continue;
    const auto paint = LauncherRatio(results, other, &StartupSample::firstPaintMs);
    const auto pss = LauncherRatio(results, other, &StartupSample::pssMb);
    const auto own = LauncherRatio(results, other, &StartupSample::privateMb);
    out << "  ostrel/" << std::left << std::setw(21) << other << std::right << "first paint "
        << (paint ? Fixed(*paint, 2) : "-") << "   PSS " << (pss ? Fixed(*pss, 2) : "-")
        << "   private " << (own ? Fixed(*own, 2) : "-") << "\n";
  }
}

void RenderSessionBuses(const SessionBusResults& results, std::ostringstream& out) {
  out << "\nStart-up on other session buses: the launcher, with the accessibility bridge and\n"
         "the settings database on, as on a desktop; first paint, ms, median (min-max)\n";
  for (const SessionBusVariantResult& variant : results.variants) {
    out << "  " << std::left << std::setw(16) << variant.name << std::right << std::setw(22)
        << SpreadText(variant.firstPaintMs, 0) << "   " << variant.description << "\n";
  }
}

// The second of each pair is JSON text already, not a plain value. A string therefore goes through
// json::String before it becomes a member, and an object made here can be nested in another as it
// is.
std::string SessionBusJson(const SessionBusResults& results) {
  // Sized beforehand, because std::transform writes over existing elements and does not append.
  std::vector<std::pair<std::string, std::string>> variants(results.variants.size());
  std::transform(results.variants.begin(), results.variants.end(), variants.begin(),
                 [](const SessionBusVariantResult& variant) {
                   return std::pair{
                       variant.name,
                       json::Object({{"description", json::String(variant.description)},
                                     {"first_paint_ms", json::Numbers(variant.firstPaintMs)}})};
                 });
  return json::Object(
      {{"variants", json::Object(variants)}, {"notes", json::Strings(results.notes)}});
}

// The 0.5-3 s in the heading is fixed text that matches the default delays of RecoveryPlan (500
// and 3000 ms). The results carry no range, so a change of those defaults has to be made here as
// well.
void RenderRecovery(const RecoveryResults& results, std::ostringstream& out) {
  out << "\nRecovery: launcher first, stand-in after 0.5-3 s; ms     median      p95   min-max   "
         "runs\n";
  // Prints one line for a list of times. A list without a summary gets a dash under the median and
  // ends there, so the row still shows that the figure is missing.
  const auto row = [&](const char* label, const std::vector<double>& values) {
    const auto summary = Summarize(values);
    out << "  " << std::left << std::setw(52) << label << std::right;
    if (!summary) {
      out << std::setw(8) << "-"
          << "\n";
      return;
    }
    // The lowest and highest value are joined into one string first, since setw would otherwise
    // pad only the first piece of it.
    out << std::setw(8) << Fixed(summary->median, 0) << std::setw(9) << Fixed(summary->p95, 0)
        << std::setw(10) << (Fixed(summary->min, 0) + "-" + Fixed(summary->max, 0)) << std::setw(7)
        << summary->count << "\n";
  };
  row("stand-in listening -> first paint", results.fromListeningMs);
  row("stand-in's first accepted connection -> first paint", results.fromFirstRequestMs);
  row("restart under an open page: listening -> first paint", results.restartFromListeningMs);
}

void RenderCopies(const CopyResults& results, std::ostringstream& out) {
  out << "\nDrop copies: os::CopyFileA (ostrel-bench-copy) against cp on " << results.fileSystem
      << ", " << (results.cachesDropped ? "page cache dropped before each copy" : "warm caches")
      << ", " << results.largeOstrelS.size() << " rounds; median (min-max)\n";
  // Each run's seconds are turned into a rate before the spread is taken, so the lowest rate shown
  // belongs to the slowest copy. 1 GiB is 1024 MiB, and 4 s for it give 256 MiB/s.
  const auto large = [&](const std::vector<double>& seconds) {
    std::vector<double> rates(seconds.size());
    std::transform(seconds.begin(), seconds.end(), rates.begin(),
                   [&](double s) { return static_cast<double>(results.largeBytes) / kMiB / s; });
    return SpreadText(rates, 0) + " MiB/s";
  };
  out << "  1 GiB file        ostrel " << large(results.largeOstrelS) << "   cp "
      << large(results.largeCpS) << "\n";
  // The size is printed in KiB: 4096 bytes appear as 4. These copies are shown in seconds, not as
  // a rate, which is also how their check compares them.
  out << "  " << results.smallCount << " x " << results.smallBytes / 1024 << " KiB   ostrel "
      << SpreadText(results.smallOstrelS, 2) << " s   cp " << SpreadText(results.smallCpS, 2)
      << " s\n";
}

// Goes by the list of candidates, not by the map of samples, so a candidate without samples still
// gets its entry, with an empty list of runs and NaN for the summary values.
std::string StartupJson(const StartupResults& results) {
  std::vector<std::pair<std::string, std::string>> candidates;
  for (const std::string& name : results.candidates) {
    std::vector<std::pair<std::string, std::string>> metrics;
    for (const Metric& metric : kStartupMetrics) {
      const auto values = Column(results, name, metric.member);
      const auto summary = Summarize(values);
      metrics.emplace_back(metric.key,
                           json::Object({{"runs", json::Numbers(values)},
                                         {"median", json::Number(summary ? summary->median : NAN)},
                                         {"min", json::Number(summary ? summary->min : NAN)},
                                         {"max", json::Number(summary ? summary->max : NAN)}}));
    }
    candidates.emplace_back(name, json::Object(metrics));
  }
  // The same three ratios as in the text table, here unrounded and with NaN where the table prints
  // a dash.
  std::vector<std::pair<std::string, std::string>> ratios;
  for (const std::string& other : results.candidates) {
    if (other == kLauncher) continue;
    const auto paint = LauncherRatio(results, other, &StartupSample::firstPaintMs);
    const auto pss = LauncherRatio(results, other, &StartupSample::pssMb);
    const auto own = LauncherRatio(results, other, &StartupSample::privateMb);
    ratios.emplace_back("ostrel/" + other,
                        json::Object({{"first_paint", json::Number(paint.value_or(NAN))},
                                      {"pss", json::Number(pss.value_or(NAN))},
                                      {"private", json::Number(own.value_or(NAN))}}));
  }
  // The order is written as an array of its own, because readers of JSON need not keep the order
  // of an object's members.
  return json::Object({{"order", json::Strings(results.candidates)},
                       {"candidates", json::Object(candidates)},
                       {"ratios_median_of_pairs", json::Object(ratios)},
                       {"notes", json::Strings(results.notes)}});
}

// Keeps the runs next to their summary, so that a reader can compute other figures from them. The
// runs are passed on as they are, NaN included, and so keep their positions.
std::string SummaryJson(const std::vector<double>& values) {
  const auto summary = Summarize(values);
  return json::Object({{"runs", json::Numbers(values)},
                       {"median", json::Number(summary ? summary->median : NAN)},
                       {"p95", json::Number(summary ? summary->p95 : NAN)},
                       {"min", json::Number(summary ? summary->min : NAN)},
                       {"max", json::Number(summary ? summary->max : NAN)}});
}

// The runs of the first two summaries match delay_ms index for index, so each time can be set
// against the delay before it. The restarts have no random delay, and their list has its own
// length.
std::string RecoveryJson(const RecoveryResults& results) {
  return json::Object(
      {{"delay_ms", json::Numbers(results.delayMs)},
       {"listening_to_first_paint_ms", SummaryJson(results.fromListeningMs)},
       {"first_request_to_first_paint_ms", SummaryJson(results.fromFirstRequestMs)},
       {"restart_listening_to_first_paint_ms", SummaryJson(results.restartFromListeningMs)},
       {"notes", json::Strings(results.notes)}});
}

// The flag is written as a bare true or false, which is valid JSON by itself; through json::String
// it would become a quoted string.
std::string CopiesJson(const CopyResults& results) {
  return json::Object({{"file_system", json::String(results.fileSystem)},
                       {"caches_dropped", results.cachesDropped ? "true" : "false"},
                       {"large_bytes", json::Number(static_cast<double>(results.largeBytes))},
                       {"small_count", json::Number(results.smallCount)},
                       {"small_bytes", json::Number(static_cast<double>(results.smallBytes))},
                       {"large_ostrel_s", SummaryJson(results.largeOstrelS)},
                       {"large_cp_s", SummaryJson(results.largeCpS)},
                       {"small_ostrel_s", SummaryJson(results.smallOstrelS)},
                       {"small_cp_s", SummaryJson(results.smallCpS)},
                       {"notes", json::Strings(results.notes)}});
}

}  // namespace

// The order here is the order of the checks in both outputs. A section that was not run adds no
// checks at all, while one that ran without usable data adds checks with an empty verdict. The
// second window is reported but has no check.
std::vector<Check> EvaluateChecks(const BenchReport& report) {
  std::vector<Check> checks;
  if (report.startup) StartupChecks(*report.startup, checks);
  if (report.firstWindows) FirstWindowChecks(*report.firstWindows, checks);
  if (report.idle) IdleChecks(*report.idle, checks);
  if (report.sessionBuses) {
    // Both look at the same results but at different pairs of variants, so one can have a verdict
    // while the other has none.
    SessionBusChecks(*report.sessionBuses, checks);
    AccessibilityBusCheck(*report.sessionBuses, checks);
  }
  if (report.recovery) RecoveryChecks(*report.recovery, checks);
  if (report.pageCrashes) PageCrashChecks(*report.pageCrashes, checks);
  if (report.copies) CopyChecks(*report.copies, checks);
  return checks;
}

// Puts the machine's state first, then the sections that are present, the checks and last the
// notes. The load before and after the run stands at the top, so that the figures can be read in
// its light.
std::string RenderTable(const BenchReport& report) {
  std::ostringstream out;
  const MachineState& machine = report.machine;
  out << "Ostrel benchmarks, " << machine.startedAt << ", " << machine.cpus << " CPUs\n";
  out << "load before: " << machine.uptimeBefore << "\nload after:  " << machine.uptimeAfter
      << "\n";
  for (const std::string& version : machine.versions) out << version << "\n";
  if (report.startup) RenderStartup(*report.startup, out);
  if (report.firstWindows) RenderFirstWindows(*report.firstWindows, out);
  if (report.idle) RenderIdle(*report.idle, out);
  if (report.secondWindow) RenderSecondWindow(*report.secondWindow, out);
  if (report.sessionBuses) RenderSessionBuses(*report.sessionBuses, out);
  if (report.recovery) RenderRecovery(*report.recovery, out);
  if (report.pageCrashes) RenderPageCrashes(*report.pageCrashes, out);
  if (report.copies) RenderCopies(*report.copies, out);

  out << "\nChecks\n";
  for (const Check& check : EvaluateChecks(report)) {
    // The first test asks whether there is a verdict, the second what it is. The three words are
    // padded to six characters to keep the targets in line.
    const char* verdict = !check.meets ? "n/a   " : (*check.meets ? "meets " : "misses");
    out << "  " << verdict << "  " << std::left << std::setw(66) << check.target << std::right
        << check.measured << "\n";
  }
  // A copy, since the sections' notes are added behind the general ones and the report is const.
  std::vector<std::string> notes = report.notes;
  if (report.startup)
    notes.insert(notes.end(), report.startup->notes.begin(), report.startup->notes.end());
  if (report.recovery)
    notes.insert(notes.end(), report.recovery->notes.begin(), report.recovery->notes.end());
  if (report.firstWindows) {
    notes.insert(notes.end(), report.firstWindows->notes.begin(), report.firstWindows->notes.end());
  }
  if (report.idle) notes.insert(notes.end(), report.idle->notes.begin(), report.idle->notes.end());
  if (report.pageCrashes) {
    notes.insert(notes.end(), report.pageCrashes->notes.begin(), report.pageCrashes->notes.end());
  }
  if (report.secondWindow) {
    notes.insert(notes.end(), report.secondWindow->notes.begin(), report.secondWindow->notes.end());
  }
  if (report.copies)
    notes.insert(notes.end(), report.copies->notes.begin(), report.copies->notes.end());
  // No heading without a note to follow it.
  if (!notes.empty()) {
    out << "\nNotes\n";
    for (const std::string& note : notes) out << "  - " << note << "\n";
  }
  return out.str();
}

// Builds the document from parts that are JSON text already. Unlike the table it keeps the
// individual runs, so that later comparisons need not start from rounded medians.
std::string RenderJson(const BenchReport& report) {
  const MachineState& machine = report.machine;
  const std::vector<Check> evaluated = EvaluateChecks(report);
  std::vector<std::string> checks(evaluated.size());
  // Each check becomes one finished object, which json::Array later joins. An empty verdict is
  // spelled out as "not measured", so that it cannot be taken for a miss.
  std::transform(evaluated.begin(), evaluated.end(), checks.begin(), [](const Check& check) {
    return json::Object(
        {{"target", json::String(check.target)},
         {"measured", json::String(check.measured)},
         {"result",
          json::String(!check.meets ? "not measured" : (*check.meets ? "meets" : "misses"))}});
  });
  // A vector of pairs, not a map: the members stay in the order in which they are added.
  std::vector<std::pair<std::string, std::string>> members{
      {"started_at", json::String(machine.startedAt)},
      {"cpus", json::Number(machine.cpus)},
      {"uptime_before", json::String(machine.uptimeBefore)},
      {"uptime_after", json::String(machine.uptimeAfter)},
      {"versions", json::Strings(machine.versions)}};
  // From here on, a section that was not run leaves its key out, which tells it apart from one
  // that ran and has empty lists.
  if (report.startup) members.emplace_back("startup", StartupJson(*report.startup));
  if (report.sessionBuses) {
    members.emplace_back("session_buses", SessionBusJson(*report.sessionBuses));
  }
  if (report.firstWindows)
    members.emplace_back("first_window", FirstWindowJson(*report.firstWindows));
  if (report.idle) members.emplace_back("idle_spans", IdleJson(*report.idle));
  if (report.secondWindow)
    members.emplace_back("second_window", SecondWindowJson(*report.secondWindow));
  if (report.recovery) members.emplace_back("recovery", RecoveryJson(*report.recovery));
  if (report.pageCrashes) members.emplace_back("page_crash", PageCrashJson(*report.pageCrashes));
  if (report.copies) members.emplace_back("copies", CopiesJson(*report.copies));
  members.emplace_back("checks", json::Array(checks));
  // Only the report's general notes. Those of the start-up, session bus, recovery and copy
  // sections are inside the sections' own objects, where the table gathers notes at its end.
  members.emplace_back("notes", json::Strings(report.notes));
  return json::Object(members) + "\n";
}

}  // namespace ostrel::bench
