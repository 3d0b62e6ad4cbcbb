// The arithmetic behind the table: a wrong median or ratio would go unnoticed
// among figures that vary from run to run anyway.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "Stats.h"

namespace ostrel::bench {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(SummarizeTest, MedianRangeAndNearestRankPercentile) {
  struct Case {
    std::vector<double> values;
    double median, min, max, p95;
    int count;
  };
  const Case cases[] = {
      {{5}, 5, 5, 5, 5, 1},
      {{3, 1, 2}, 2, 1, 3, 3, 3},
      {{4, 1, 3, 2}, 2.5, 1, 4, 4, 4},
      // 20 values: the 95th percentile is the 19th smallest, not the largest.
      {{20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1},
       10.5,
       1,
       20,
       19,
       20},
      // Runs that were not measured are left out, not counted as zero.
      {{kNaN, 7, kNaN, 9}, 8, 7, 9, 9, 2},
  };
  for (const Case& each : cases) {
    const auto summary = Summarize(each.values);
    ASSERT_TRUE(summary.has_value());
    EXPECT_EQ(summary->count, each.count);
    EXPECT_DOUBLE_EQ(summary->median, each.median);
    EXPECT_DOUBLE_EQ(summary->min, each.min);
    EXPECT_DOUBLE_EQ(summary->max, each.max);
    EXPECT_DOUBLE_EQ(summary->p95, each.p95);
  }
}

TEST(SummarizeTest, NothingMeasuredHasNoSummary) {
  EXPECT_FALSE(Summarize({}).has_value());
  EXPECT_FALSE(Summarize({kNaN, kNaN}).has_value());
}

TEST(MedianPairRatioTest, PairsRunsOfOneRoundAndSkipsIncompletePairs) {
  struct Case {
    std::vector<double> numerators, denominators;
    std::optional<double> ratio;
  };
  const Case cases[] = {
      {{1, 2, 3}, {2, 4, 6}, 0.5},
      // A slow round slows both sides: the pair's ratio stays near the rest.
      {{1, 10, 1}, {2, 20, 2}, 0.5},
      // The median of 1/3, 2 and 3; not the ratio of the medians, 2/3.
      {{1, 2, 9}, {3, 1, 3}, 2.0},
      {{1, kNaN, 3}, {2, 4, kNaN}, 0.5},
      {{1, 1}, {0, 2}, 0.5},  // a zero denominator is no measurement
      {{1, 2, 3}, {2}, 0.5},  // only rounds both sides ran
      {{kNaN}, {1}, std::nullopt},
      {{}, {}, std::nullopt},
  };
  for (const Case& each : cases) {
    const auto ratio = MedianPairRatio(each.numerators, each.denominators);
    ASSERT_EQ(ratio.has_value(), each.ratio.has_value());
    if (ratio) {
      EXPECT_DOUBLE_EQ(*ratio, *each.ratio);
    }
  }
}

}  // namespace
}  // namespace ostrel::bench
