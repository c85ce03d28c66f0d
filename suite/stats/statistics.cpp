/*
 * Reduces a set of measurements to a few figures, reading the caller's span without changing it.
 * The median sorts a copy, and summarize relies on it twice: on the samples, then on their
 * distances from that first median.
 */
#include "suite/stats/statistics.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace suite {

std::optional<double> median(std::span<const double> samples) {
  if (samples.empty()) {
    return std::nullopt;
  }
  std::vector<double> sorted(samples.begin(), samples.end());
  std::ranges::sort(sorted);
  const auto middle = sorted.size() / 2;
  if (sorted.size() % 2 == 1) {
    return sorted[middle];
  }
  return (sorted[middle - 1] + sorted[middle]) / 2;
}

std::optional<Summary> summarize(std::span<const double> samples) {
  if (samples.empty()) {
    return std::nullopt;
  }
  Summary summary;
  summary.count = samples.size();
  summary.median = *median(samples);
  const auto [lowest, highest] = std::ranges::minmax(samples);
  summary.min = lowest;
  summary.max = highest;
  const double count = static_cast<double>(samples.size());
  summary.mean = std::accumulate(samples.begin(), samples.end(), 0.0) / count;
  // A single sample would divide 0 by 0 here and give NaN, so stddev keeps its default of 0.
  if (samples.size() > 1) {
    double squares = 0;
    for (const double sample : samples) {
      squares += (sample - summary.mean) * (sample - summary.mean);
    }
    summary.stddev = std::sqrt(squares / (count - 1));
  }
  std::vector<double> deviations;
  deviations.reserve(samples.size());
  for (const double sample : samples) {
    deviations.push_back(std::abs(sample - summary.median));
  }
  // Samples 1, 2 and 9 have median 2, deviations 1, 0 and 7, and so a mad of 1.
  summary.mad = *median(deviations);
  return summary;
}

}  // namespace suite
