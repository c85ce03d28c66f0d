/*
 * Finds samples that stand apart from the rest in two separate ways: counts by quartile fences,
 * and the index of a single sample by Grubbs' test. The fence count sorts its own copy and reads
 * both quartiles from it through the interpolating helper, which needs sorted input. Grubbs' test
 * leaves the samples in the caller's order, so the index it returns fits the caller's span.
 */
#include "suite/stats/outliers.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <numeric>
#include <vector>

#include <boost/math/distributions/students_t.hpp>

namespace suite {

namespace {

constexpr double kMildFence = 1.5;
constexpr double kSevereFence = 3;

}  // namespace

std::string describeOutliers(const Outliers& outliers) {
  std::string text;
  if (outliers.mild() > 0) {
    text = std::to_string(outliers.mild()) + " mild";
  }
  if (outliers.severe() > 0) {
    if (!text.empty()) {
      text += ", ";
    }
    text += std::to_string(outliers.severe()) + " severe";
  }
  return text;
}

double quantile(std::span<const double> sorted, double p) {
  assert(!sorted.empty());
  const double at = p * static_cast<double>(sorted.size() - 1);
  const auto below = static_cast<std::size_t>(std::floor(at));
  // At p = 1 `below` is already the last index, so the clamp keeps the read in bounds. For 10
  // values and p = 0.25, `at` is 2.25: a quarter of the way from sorted[2] to sorted[3].
  const auto above = std::min(below + 1, sorted.size() - 1);
  return sorted[below] + (at - static_cast<double>(below)) * (sorted[above] - sorted[below]);
}

Outliers tukeyOutliers(std::span<const double> samples, double resolution) {
  Outliers outliers;
  if (samples.size() < kFewestForOutliers) {
    return outliers;
  }
  std::vector<double> sorted(samples.begin(), samples.end());
  std::ranges::sort(sorted);
  const double lower = quantile(sorted, 0.25);
  const double upper = quantile(sorted, 0.75);
  const double range = std::max(upper - lower, resolution);
  // Severe is tested before mild, because a severe sample is past the mild fence too. With both
  // quartiles 46 and a range of 1, 48 is mild (above 47.5), 49 still mild, 50 severe.
  for (const double sample : sorted) {
    if (sample < lower - kSevereFence * range) {
      ++outliers.lowSevere;
    } else if (sample < lower - kMildFence * range) {
      ++outliers.lowMild;
    } else if (sample > upper + kSevereFence * range) {
      ++outliers.highSevere;
    } else if (sample > upper + kMildFence * range) {
      ++outliers.highMild;
    }
  }
  return outliers;
}

double grubbsCritical(std::size_t count, double significance) {
  assert(count >= 3);
  const double n = static_cast<double>(count);
  const boost::math::students_t distribution(n - 2);
  // Split over n samples and two directions, since any sample may be the furthest, on either side.
  const double t = boost::math::quantile(boost::math::complement(distribution, significance / (2 * n)));
  return (n - 1) / std::sqrt(n) * std::sqrt(t * t / (n - 2 + t * t));
}

std::optional<std::size_t> grubbsOutlier(std::span<const double> samples, double significance,
                                         double leastSpread) {
  if (samples.size() < 3) {
    return std::nullopt;
  }
  const double n = static_cast<double>(samples.size());
  const double mean = std::accumulate(samples.begin(), samples.end(), 0.0) / n;
  double squares = 0;
  for (const double sample : samples) {
    squares += (sample - mean) * (sample - mean);
  }
  const double spread = std::max(std::sqrt(squares / (n - 1)), leastSpread);
  // Equal samples with a `leastSpread` of 0 stop here, before the division by `spread`; the
  // negated test stops a NaN too.
  if (!(spread > 0)) {
    return std::nullopt;
  }
  std::size_t furthest = 0;
  for (std::size_t i = 1; i < samples.size(); ++i) {
    // Strictly greater, so the earliest of equally distant samples is kept.
    if (std::abs(samples[i] - mean) > std::abs(samples[furthest] - mean)) {
      furthest = i;
    }
  }
  if (std::abs(samples[furthest] - mean) / spread <= grubbsCritical(samples.size(), significance)) {
    return std::nullopt;
  }
  return furthest;
}

}  // namespace suite
