// The verdicts against the targets: which side of each ratio is which, and
// where the limits lie.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "Report.h"

namespace ostrel::bench {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Finds a check by the start of its target text and returns its verdict, which is empty when
// nothing was measured. The first match wins, so targetStart must be long enough to tell apart
// targets that begin alike, such as the "idle wake-ups (tree)" ones.
std::optional<bool> Verdict(const BenchReport& report, const std::string& targetStart) {
  const std::vector<Check> checks = EvaluateChecks(report);
  const auto found = std::find_if(checks.begin(), checks.end(), [&](const Check& check) {
    return check.target.rfind(targetStart, 0) == 0;
  });
  if (found == checks.end()) {
    // A missing check must fail here: the empty result alone would satisfy the cases that expect
    // an unmeasured verdict.
    ADD_FAILURE() << "no check " << targetStart;
    return std::nullopt;
  }
  return found->meets;
}

StartupSample Sample(double paintMs, double pssMb, double cpuMs = 0, double ownWakeups = 0) {
  // Filled by position, so a field added or moved in StartupSample shifts the meaning of these
  // numbers. The memory figure and the wake-ups each fill two fields.
  return {paintMs, pssMb, pssMb, 3, cpuMs, ownWakeups, ownWakeups};
}

// One run per candidate, so a median over the runs is simply the figure given.
StartupResults Startups(StartupSample ostrel, StartupSample floor, StartupSample chromium) {
  StartupResults results;
  results.candidates = {"ostrel", "floor", "chromium"};
  results.samples["ostrel"] = {ostrel};
  results.samples["floor"] = {floor};
  results.samples["chromium"] = {chromium};
  return results;
}

TEST(ChecksTest, StartUpAndMemoryRatiosMeetAtTheirLimits) {
  struct Case {
    double paint, pss;  // the launcher's; the floor has 1000 ms and 100 MB, Chromium 1000 and 100
    bool paintVsFloor, paintVsChromium, pssVsFloor, pssVsChromium;
  };
  // The limits themselves still pass: 800/1000 is 0.80 and 75/100 is 0.75, while 801 and 76 fail.
  // The last row misses both paint limits with good memory, so one verdict can't stand in for the
  // other.
  const Case cases[] = {
      {800, 70, true, true, true, true},
      {801, 75, false, true, true, false},
      {950, 76, false, true, false, false},
      {951, 50, false, false, true, true},
  };
  for (const Case& each : cases) {
    BenchReport report;
    report.startup = Startups(Sample(each.paint, each.pss), Sample(1000, 100), Sample(1000, 100));
    EXPECT_EQ(Verdict(report, "first paint <= 0.80x floor"), each.paintVsFloor) << each.paint;
    EXPECT_EQ(Verdict(report, "first paint <= 0.95x Chromium"), each.paintVsChromium);
    EXPECT_EQ(Verdict(report, "PSS <= 0.75x floor"), each.pssVsFloor) << each.pss;
    EXPECT_EQ(Verdict(report, "PSS <= 0.70x Chromium"), each.pssVsChromium) << each.pss;
  }
}

TEST(ChecksTest, IdleIsMeasuredAgainstTheFloor) {
  BenchReport report;
  // Chromium is idle at zero here, so the launcher's 30 ms and 19 wake-ups can pass only if the
  // floor's 20 ms and 10 are the reference.
  report.startup = Startups(Sample(1, 1, 30, 19), Sample(1, 1, 20, 10), Sample(1, 1, 0, 0));
  EXPECT_EQ(Verdict(report, "idle: no CPU time"), true);  // one clock tick more at most
  EXPECT_EQ(Verdict(report, "idle: no periodic wake-ups"), true);
  // Now 40 ms of CPU time above the floor, and 20 wake-ups where 19 still passed.
  report.startup = Startups(Sample(1, 1, 60, 20), Sample(1, 1, 20, 10), Sample(1, 1, 0, 0));
  EXPECT_EQ(Verdict(report, "idle: no CPU time"), false);
  EXPECT_EQ(Verdict(report, "idle: no periodic wake-ups"), false);
}

TEST(ChecksTest, RecoveryUsesMedianAndNearestRankPercentile) {
  BenchReport report;
  report.recovery.emplace();
  // With 20 runs the nearest rank is ceil(0.95 * 20) = 19, so the percentile is the 19th smallest:
  // 900, with the 5000 lying beyond it.
  report.recovery->fromListeningMs = std::vector<double>(19, 900);
  report.recovery->fromListeningMs.push_back(5000);  // one slow run in 20 is the 5 %
  EXPECT_EQ(Verdict(report, "recovery: median"), true);
  EXPECT_EQ(Verdict(report, "recovery: 95th"), true);
  // Two slow runs push the 19th smallest up to 1300, while the median stays at 900.
  report.recovery->fromListeningMs[0] = 1300;
  EXPECT_EQ(Verdict(report, "recovery: 95th"), false);
  // A run that was not measured must give neither a pass nor a failure.
  report.recovery->fromListeningMs = {kNaN};
  EXPECT_EQ(Verdict(report, "recovery: median"), std::nullopt);
}

TEST(ChecksTest, CopiesCompareThroughputForOneFileAndTimeForMany) {
  struct Case {
    double largeOstrelS, smallOstrelS;  // cp takes 1 s for each
    bool large, small;
  };
  // The same times are judged in two ways. For the large file 1.1 s is 0.91x of cp's throughput
  // and passes, while 1.2 s is 0.83x and fails; for the small files 1.2 s is still within the time
  // limit and 1.21 s is not.
  const Case cases[] = {
      {1.0, 1.0, true, true},
      {1.1, 1.2, true, true},  // 1/1.1 = 0.91x the throughput
      {1.2, 1.21, false, false},
      {0.5, 0.5, true, true},
  };
  for (const Case& each : cases) {
    BenchReport report;
    report.copies.emplace();
    report.copies->largeOstrelS = {each.largeOstrelS};
    report.copies->largeCpS = {1.0};
    report.copies->smallOstrelS = {each.smallOstrelS};
    report.copies->smallCpS = {1.0};
    EXPECT_EQ(Verdict(report, "drop copy, 1 GiB"), each.large) << each.largeOstrelS;
    EXPECT_EQ(Verdict(report, "drop copy, 10,000"), each.small) << each.smallOstrelS;
  }
}

TEST(ChecksTest, LogoIsHeldAgainstTheBareWindowsMapInTheSameRound) {
  struct Case {
    double logoMs;  // the bare window is mapped at 200 ms
    std::optional<bool> meets;
  };
  // 1.5 times 200 ms is 300 ms, so 301 is the first whole figure to fail. Measured against the
  // bare window's second number, 250, it would be 1.204x and pass, so the row also shows that the
  // right column is used.
  const Case cases[] = {{300, true}, {301, false}, {kNaN, std::nullopt}};
  for (const Case& each : cases) {
    BenchReport report;
    report.firstWindows.emplace();
    // Both server states get the same figures, since each has a check of its own.
    for (const char* server : {"server up", "server down"}) {
      report.firstWindows->samples[server]["ostrel"] = {{100, 150, each.logoMs}};
      report.firstWindows->samples[server]["gtk-window"] = {{200, 250, kNaN}};
    }
    EXPECT_EQ(Verdict(report, "logo <= 1.5x a bare GTK window's map, server up"), each.meets)
        << each.logoMs;
    EXPECT_EQ(Verdict(report, "logo <= 1.5x a bare GTK window's map, server down"), each.meets);
  }
}

TEST(ChecksTest, IdleSpansHoldTheLastSpanToTenPercentAndEveryOneToTwice) {
  struct Case {
    std::vector<double> wakeups;  // the launcher's spans; the reference wakes 100 times in each
    bool last, any;
  };
  // The reference is 100 in each span, so 110 is the most the last span may have and 200 the most
  // for the others. The second row breaks only the first rule, and the third only the second, by
  // its first span.
  const Case cases[] = {
      {{200, 150, 120, 110}, true, true},
      {{200, 150, 120, 111}, false, true},
      {{201, 100, 100, 100}, true, false},
      {{300, 300, 300, 300}, false, false},
  };
  for (const Case& each : cases) {
    BenchReport report;
    report.idle.emplace();
    report.idle->candidates = {"ostrel", "floor-nocomp"};
    std::vector<IdleSpan> own;
    std::vector<IdleSpan> reference;
    for (const double wakeups : each.wakeups) {
      // Wake-ups are the second value of a span and CPU time the first, which stays zero on both
      // sides.
      own.push_back({0, wakeups, 0});
      reference.push_back({0, 100, 0});
    }
    // The outer braces make this one run, made up of the four spans.
    report.idle->runs["ostrel"] = {own};
    report.idle->runs["floor-nocomp"] = {reference};
    EXPECT_EQ(Verdict(report, "idle wake-ups (tree), last"), each.last) << each.wakeups.back();
    EXPECT_EQ(Verdict(report, "idle wake-ups (tree), no 15 s span"), each.any)
        << each.wakeups.front();
    // CPU: none in either, within the tick the kernel counts in.
    EXPECT_EQ(Verdict(report, "idle CPU ms (tree), last"), true);
  }
}

TEST(ChecksTest, EveryIdleSpanIsHeldToATwentiethMoreThanTheFloorOrASmallCount) {
  struct Case {
    double reference;  // every span of floor-nocomp's, wake-ups and CPU ms alike
    double own;        // one span of the launcher's; the others equal the reference
    bool wakeups, cpu;
  };
  // The figures fit a limit that is the larger of a fifth more than the reference and a fixed
  // allowance: 5 more wake-ups or 10 ms more CPU time. From 100 the fifth decides, so 120 passes
  // and 121 fails for both. From 2 the allowance does: 7 wake-ups and 12 ms pass, 8 and 13 fail.
  const Case cases[] = {
      {100, 120, true, true}, {100, 121, false, false}, {2, 7, true, true}, {2, 8, false, true},
      {2, 12, false, true},   {2, 13, false, false},    {0, 5, true, true}, {0, 6, false, true},
  };
  for (const Case& each : cases) {
    BenchReport report;
    report.idle.emplace();
    report.idle->candidates = {"ostrel", "floor-nocomp"};
    const IdleSpan reference{each.reference, each.reference, 0};
    std::vector<IdleSpan> own(4, reference);
    // The span that differs is neither the first nor the last, so a check that looked only at the
    // ends would miss it.
    own[1] = {each.own, each.own, 0};
    report.idle->runs["ostrel"] = {own};
    report.idle->runs["floor-nocomp"] = {std::vector<IdleSpan>(4, reference)};
    EXPECT_EQ(Verdict(report, "idle wake-ups (tree), every 15 s span"), each.wakeups)
        << each.reference << " " << each.own;
    EXPECT_EQ(Verdict(report, "idle CPU ms (tree), every 15 s span"), each.cpu)
        << each.reference << " " << each.own;
  }
  // An idle part without candidates or runs must still list its check, with an empty verdict;
  // Verdict would report a failure if the check were left out.
  BenchReport unmeasured;
  unmeasured.idle.emplace();
  EXPECT_EQ(Verdict(unmeasured, "idle wake-ups (tree), every 15 s span"), std::nullopt);
}

TEST(ChecksTest, FirstPaintAndLogoMeetTheirTighterLimits) {
  struct Case {
    double paintMs;  // floor-nocomp paints at 1000 ms
    double logoMs;   // the bare window is mapped at 200 ms
    bool paint, logo;
  };
  // Both limits are met exactly in the first row, 1000/1000 and 240/200 = 1.2, and missed by 1 ms
  // in the second. A logo at 241 ms would still be within the looser 1.5x.
  const Case cases[] = {{1000, 240, true, true}, {1001, 241, false, false}};
  for (const Case& each : cases) {
    BenchReport report;
    report.startup.emplace();
    // The reference here is floor-nocomp alone; neither floor nor Chromium has samples in this
    // report.
    report.startup->candidates = {"ostrel", "floor-nocomp"};
    report.startup->samples["ostrel"] = {Sample(each.paintMs, 100)};
    report.startup->samples["floor-nocomp"] = {Sample(1000, 100)};
    report.firstWindows.emplace();
    for (const char* server : {"server up", "server down"}) {
      report.firstWindows->samples[server]["ostrel"] = {{100, 150, each.logoMs}};
      report.firstWindows->samples[server]["gtk-window"] = {{200, 250, kNaN}};
    }
    EXPECT_EQ(Verdict(report, "first paint <= 1.00x floor-nocomp"), each.paint) << each.paintMs;
    EXPECT_EQ(Verdict(report, "logo <= 1.2x a bare GTK window's map, server up"), each.logo);
    EXPECT_EQ(Verdict(report, "logo <= 1.2x a bare GTK window's map, server down"), each.logo);
  }
}

TEST(ChecksTest, AStalledAccessibilityBusIsHeldAgainstABusWithoutOne) {
  struct Case {
    std::vector<double> stalledMs;  // without the service: 1000 ms
    std::optional<bool> meets;
  };
  // The median decides, so the 26000 in the first row does no harm: the middle value is 1600. In
  // the second row it is 1601, just over.
  const Case cases[] = {
      {{1500, 1600, 26000}, true},
      {{1500, 1601, 1700}, false},
      {{25000}, false},
      {{kNaN}, std::nullopt},
  };
  for (const Case& each : cases) {
    BenchReport report;
    report.sessionBuses.emplace();
    // Two runs stand against three on purpose of the medians: pairing by position would drop the
    // third value and judge the second row by (1500 + 1601) / 2 = 1550.5, which would pass.
    report.sessionBuses->variants = {{"no-services", "", {1000, 1000}},
                                     {"a11y-hangs", "", each.stalledMs}};
    EXPECT_EQ(Verdict(report, "start with a stalled accessibility bus"), each.meets)
        << each.stalledMs.front();
  }
}

TEST(ChecksTest, PageCrashTakesTheMedianAndThe95thPercentile) {
  BenchReport report;
  report.pageCrashes.emplace();
  // The 19th smallest of the 20 is still 1000, so the one run of 1500 touches neither figure.
  report.pageCrashes->backMs = std::vector<double>(19, 1000);
  report.pageCrashes->backMs.push_back(1500);
  EXPECT_EQ(Verdict(report, "web process killed: page back, median"), true);
  EXPECT_EQ(Verdict(report, "web process killed: page back, 95th"), true);
  report.pageCrashes->backMs = std::vector<double>(18, 1001);
  // Two slow runs in 20 make the 19th smallest 1501, and the other 18 put the median at 1001, so
  // both limits are missed.
  report.pageCrashes->backMs.insert(report.pageCrashes->backMs.end(), {1501, 1501});
  EXPECT_EQ(Verdict(report, "web process killed: page back, median"), false);
  EXPECT_EQ(Verdict(report, "web process killed: page back, 95th"), false);
  report.pageCrashes->backMs.clear();
  EXPECT_EQ(Verdict(report, "web process killed: page back, median"), std::nullopt);
}

}  // namespace
}  // namespace ostrel::bench
