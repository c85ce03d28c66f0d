#include "suite/stats/bootstrap.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "suite/stats/random.h"

namespace suite {

namespace {

// The median of one resample of `samples`, drawn into `scratch`.
double resampledMedian(std::span<const double> samples, Random& random, std::vector<double>& scratch) {
  scratch.resize(samples.size());
  for (auto& value : scratch) {
    value = samples[random.below(samples.size())];
  }
  const auto middle = scratch.begin() + static_cast<std::ptrdiff_t>(scratch.size() / 2);
  std::nth_element(scratch.begin(), middle, scratch.end());
  if (scratch.size() % 2 == 1) {
    return *middle;
  }
  return (*std::max_element(scratch.begin(), middle) + *middle) / 2;
}

// The central `confidence` share of `estimates`, by the nearest-rank percentiles.
Interval percentiles(std::vector<double>& estimates, double confidence) {
  std::ranges::sort(estimates);
  const double tail = (1 - confidence) / 2;
  const auto last = static_cast<double>(estimates.size() - 1);
  const auto at = [&](double share) {
    return estimates[static_cast<std::size_t>(std::clamp(std::round(share * last), 0.0, last))];
  };
  return {at(tail), at(1 - tail)};
}

}  // namespace

std::optional<Interval> medianInterval(std::span<const double> samples, const BootstrapSettings& settings) {
  if (samples.size() < 2 || settings.resamples == 0) {
    return std::nullopt;
  }
  Random random(settings.seed);
  std::vector<double> scratch;
  std::vector<double> medians(settings.resamples);
  for (auto& median : medians) {
    median = resampledMedian(samples, random, scratch);
  }
  return percentiles(medians, settings.confidence);
}

std::optional<Interval> changeInterval(std::span<const double> before, std::span<const double> after,
                                       const BootstrapSettings& settings) {
  if (before.size() < 2 || after.size() < 2 || settings.resamples == 0) {
    return std::nullopt;
  }
  Random random(settings.seed);
  std::vector<double> scratch;
  std::vector<double> changes(settings.resamples);
  for (auto& change : changes) {
    const double old = resampledMedian(before, random, scratch);
    const double now = resampledMedian(after, random, scratch);
    if (old == 0) {
      return std::nullopt;
    }
    change = now / old - 1;
  }
  return percentiles(changes, settings.confidence);
}

double halfWidthShare(double median, const Interval& interval) {
  const double reach = std::max(median - interval.low, interval.high - median);
  if (reach <= 0) {
    return 0;
  }
  if (median == 0) {
    return std::numeric_limits<double>::infinity();
  }
  return reach / std::abs(median);
}

}  // namespace suite
