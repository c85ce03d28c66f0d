#include "suite/stats/bootstrap.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include <boost/math/distributions/binomial.hpp>
#include <boost/math/special_functions/beta.hpp>

#include "suite/stats/random.h"

namespace suite {

namespace {

// The medians of resamples of `samples`, drawn without drawing the resamples themselves, so that each
// costs a search instead of one draw per sample: a resample's median is made of one or two of the sorted
// samples, and which ones follows from how many of the resample's draws fall at or below each.
class ResampledMedians {
 public:
  explicit ResampledMedians(std::span<const double> samples) : sorted_(samples.begin(), samples.end()) {
    std::ranges::sort(sorted_);
    const std::size_t n = sorted_.size();
    const auto count = static_cast<double>(n);
    // The resample's k-th smallest is its median, or the lower of the two middle ones.
    k_ = (n + 1) / 2;
    // Its index lies within some ten standard deviations (half the root of n) of k; beyond that the
    // chances are below 1e-20.
    const auto reach = static_cast<std::size_t>(10 * std::sqrt(count)) + 10;
    first_ = k_ > reach ? k_ - reach : 1;
    const std::size_t last = std::min(n, k_ + reach);
    const auto k = static_cast<double>(k_);
    double below = 0;
    for (std::size_t j = first_; j <= last; ++j) {
      const double share = static_cast<double>(j) / count;
      // P(index <= j) = P(at least k of the n draws fall at or below j).
      const double atOrBelow = j == last ? 1.0 : boost::math::ibeta(k, count - k + 1, share);
      atOrBelow_.push_back(atOrBelow);
      // For an even n: the chance that the index is j and exactly k draws fall at or below it, so that
      // the next of the resample lies above j; as a share of the chance that the index is j.
      double nextAbove = 0;
      if (n % 2 == 0 && j < n && atOrBelow > below) {
        const double exactlyK = boost::math::pdf(boost::math::binomial(count, share), k) *
                                -std::expm1(k * std::log1p(-1.0 / static_cast<double>(j)));
        nextAbove = std::min(1.0, exactlyK / (atOrBelow - below));
      }
      nextAbove_.push_back(nextAbove);
      below = atOrBelow;
    }
  }

  double draw(Random& random) const {
    const auto at =
        static_cast<std::size_t>(std::ranges::lower_bound(atOrBelow_, random.unit()) - atOrBelow_.begin());
    const std::size_t j = first_ + at;  // counted from 1
    const double value = sorted_[j - 1];
    if (sorted_.size() % 2 == 1 || random.unit() >= nextAbove_[at]) {
      return value;
    }
    // The other n - k draws fall above j, evenly: the next is the least of them.
    const auto room = static_cast<double>(sorted_.size() - j);
    const double spread = -std::expm1(std::log1p(-random.unit()) / static_cast<double>(sorted_.size() - k_));
    const auto step = std::clamp(std::ceil(room * spread), 1.0, room);
    return (value + sorted_[j - 1 + static_cast<std::size_t>(step)]) / 2;
  }

 private:
  std::vector<double> sorted_;
  std::size_t k_ = 0;
  std::size_t first_ = 1;          // the lowest index considered
  std::vector<double> atOrBelow_;  // from first_ on
  std::vector<double> nextAbove_;  // from first_ on
};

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
  const ResampledMedians resampled(samples);
  std::vector<double> medians(settings.resamples);
  for (auto& median : medians) {
    median = resampled.draw(random);
  }
  return percentiles(medians, settings.confidence);
}

std::optional<Interval> changeInterval(std::span<const double> before, std::span<const double> after,
                                       const BootstrapSettings& settings) {
  if (before.size() < 2 || after.size() < 2 || settings.resamples == 0) {
    return std::nullopt;
  }
  Random random(settings.seed);
  const ResampledMedians resampledBefore(before);
  const ResampledMedians resampledAfter(after);
  std::vector<double> changes(settings.resamples);
  for (auto& change : changes) {
    const double old = resampledBefore.draw(random);
    const double now = resampledAfter.draw(random);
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
