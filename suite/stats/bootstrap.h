// Percentile bootstrap intervals: how far a median could be from the one measured, judged by resampling
// the measured samples with replacement.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace suite {

struct Interval {
  double low = 0;
  double high = 0;

  friend bool operator==(const Interval&, const Interval&) = default;
};

struct BootstrapSettings {
  std::size_t resamples = 10000;
  double confidence = 0.95;
  // Fixed, so that the same samples always give the same interval.
  std::uint64_t seed = 20240501;
};

// The interval of the median of `samples`; none for fewer than two.
std::optional<Interval> medianInterval(std::span<const double> samples, const BootstrapSettings& settings);

// The interval of median(after) / median(before) - 1, each side resampled on its own; none when a side
// has fewer than two samples or a resampled median of `before` is 0.
std::optional<Interval> changeInterval(std::span<const double> before, std::span<const double> after,
                                       const BootstrapSettings& settings);

// max(median - low, high - median) / median: how far the interval reaches from the median, as a share of
// it. 0 for an interval of one point; infinite for a median of 0 with a wider interval.
double halfWidthShare(double median, const Interval& interval);

}  // namespace suite
