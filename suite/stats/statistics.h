// Summaries of repeated measurements.
#pragma once

#include <cstddef>
#include <optional>
#include <span>

namespace suite {

struct Summary {
  std::size_t count = 0;
  double median = 0;
  double min = 0;
  double max = 0;
  double mean = 0;
  double stddev = 0;  // sample standard deviation; 0 for fewer than two samples
  double mad = 0;     // median absolute deviation from the median, unscaled
};

// The summary of `samples`, none when there are none. The median of an even count is the mean of the two
// middle samples.
std::optional<Summary> summarize(std::span<const double> samples);

// The median of `samples`, none when there are none.
std::optional<double> median(std::span<const double> samples);

}  // namespace suite
