/*
 * Reduces repeated measurements to the figures and texts of a table. Summarize sorts a copy
 * without the NaN entries and reads its figures from that one order, while MedianPairRatio divides
 * by position first and takes the median last. SpreadText builds on Summarize, so it leaves out
 * the same runs.
 */
#include "Stats.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <sstream>

namespace ostrel::bench {
namespace {

// Needs a sorted list with at least one value: on an empty one the index middle - 1 would wrap
// round. For 1, 2, 3, 4 it averages 2 and 3 to 2.5.
double MedianOfSorted(const std::vector<double>& sorted) {
  const std::size_t middle = sorted.size() / 2;
  return sorted.size() % 2 == 1 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

}  // namespace

std::optional<Summary> Summarize(const std::vector<double>& values) {
  std::vector<double> taken;
  for (const double value : values) {
    // NaN compares false with everything, which would break the ordering std::sort relies on.
    if (!std::isnan(value)) taken.push_back(value);
  }
  if (taken.empty()) return std::nullopt;
  std::sort(taken.begin(), taken.end());
  Summary summary;
  summary.count = static_cast<int>(taken.size());
  summary.median = MedianOfSorted(taken);
  summary.min = taken.front();
  summary.max = taken.back();
  // Ranks count from 1: 20 values give rank 19, index 18; a single value gives rank 1, index 0.
  const auto rank = static_cast<std::size_t>(std::ceil(0.95 * static_cast<double>(taken.size())));
  summary.p95 = taken[std::max<std::size_t>(rank, 1) - 1];
  return summary;
}

std::optional<double> MedianPairRatio(const std::vector<double>& numerators,
                                      const std::vector<double>& denominators) {
  std::vector<double> ratios;
  for (std::size_t i = 0; i < std::min(numerators.size(), denominators.size()); ++i) {
    if (std::isnan(numerators[i]) || std::isnan(denominators[i]) || denominators[i] <= 0) continue;
    ratios.push_back(numerators[i] / denominators[i]);
  }
  if (ratios.empty()) return std::nullopt;
  std::sort(ratios.begin(), ratios.end());
  return MedianOfSorted(ratios);
}

std::string Fixed(double value, int precision) {
  std::ostringstream text;
  text << std::fixed << std::setprecision(precision) << value;
  return text.str();
}

std::string SpreadText(const std::vector<double>& values, int precision) {
  const auto summary = Summarize(values);
  if (!summary) return "-";
  return Fixed(summary->median, precision) + " (" + Fixed(summary->min, precision) + "-" +
         Fixed(summary->max, precision) + ")";
}

}  // namespace ostrel::bench
