// Summaries of repeated measurements. Missing runs are NaN and are left out.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ostrel::bench {

struct Summary {
  int count = 0;  // measurements that were taken
  double median = 0;
  double min = 0;
  double max = 0;
  double p95 = 0;  // nearest rank
};

std::optional<Summary> Summarize(const std::vector<double>& values);

// The ratio of each pair taken in the same round, then their median: rounds
// run side by side, so a busy moment of the machine weighs on both sides of
// one ratio instead of on one candidate's median.
std::optional<double> MedianPairRatio(const std::vector<double>& numerators,
                                      const std::vector<double>& denominators);

// `value` with `precision` digits after the point, for the table.
std::string Fixed(double value, int precision);
// "median (min-max)" of the measurements taken, or "-" when none was.
std::string SpreadText(const std::vector<double>& values, int precision);

}  // namespace ostrel::bench
