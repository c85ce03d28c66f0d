/*
 * Reduces samples to a median and a summary, and judges how widely they spread. summarize takes
 * its median from median, and isWideSpread compares the result of relativeSpread with a fixed
 * limit. Empty samples give no result.
 */
#include "suite/statistics.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

namespace suite {

std::optional<double> median(std::span<const double> samples) {
  if (samples.empty()) {
    return std::nullopt;
  }
  std::vector<double> sorted(samples.begin(), samples.end());
  std::ranges::sort(sorted);
  // For 4 samples middle is 2 and the mean of sorted[1] and sorted[2] is returned; for 5 it is
  // sorted[2] itself.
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
  // The divisor is one less than the count, which a single sample would make 0; its stddev keeps
  // the default.
  if (samples.size() > 1) {
    double squares = 0;
    for (const double sample : samples) {
      squares += (sample - summary.mean) * (sample - summary.mean);
    }
    summary.stddev = std::sqrt(squares / (count - 1));
  }
  return summary;
}

double relativeSpread(const Summary& summary) {
  const double range = summary.max - summary.min;
  // Tested before the median, so that samples that are all 0 give 0 and not infinity.
  if (range == 0) {
    return 0;
  }
  if (summary.median == 0) {
    return std::numeric_limits<double>::infinity();
  }
  return range / summary.median;
}

bool isWideSpread(const Summary& summary) {
  return relativeSpread(summary) > kWideSpread;
}

}  // namespace suite
