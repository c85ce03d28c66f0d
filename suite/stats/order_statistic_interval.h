// Distribution-free confidence intervals read off sorted values: the same values always give the same
// interval, and its confidence holds whatever the distribution of the timings.
#pragma once

#include <cstddef>
#include <optional>
#include <span>

namespace suite {

// The confidence every interval is asked for.
inline constexpr double kConfidence = 0.95;

struct Interval {
  double low = 0;
  double high = 0;
  // The chance that an interval made so holds the true value: at least the one asked for, or the most
  // that too few samples allow.
  double confidence = kConfidence;

  friend bool operator==(const Interval&, const Interval&) = default;
};

// The interval of the median of `samples`: [x(k), x(n + 1 - k)] of the sorted samples, for the largest k
// with 2 P(B < k) <= 1 - `confidence`, B binomial(n, 1/2). Where even [min, max] holds less (fewer than 6
// samples for 0.95), it is [min, max] at 1 - 2^(1 - n); none for fewer than 3 samples.
std::optional<Interval> medianInterval(std::span<const double> samples, double confidence = kConfidence);

// The interval of the change from `before` to `after` as a share (0.1: 10 % slower), for a change that
// scales every timing by one factor: Bauer's interval of the Mann-Whitney U, the k-th smallest and k-th
// largest of the m n ratios after / before - 1, k from U's distribution (rankSumTailCount). Where even
// the extremes hold less than `confidence`, it is the extremes at the confidence they hold,
// 1 - 2 / C(m + n, m); none for fewer than 3 samples a side, a `before` that is not above 0 or an `after`
// below 0.
std::optional<Interval> changeInterval(std::span<const double> before, std::span<const double> after,
                                       double confidence = kConfidence);

// The interval of the shift from `before` to `after`, in their unit (2: 2 ms slower), for a change that adds
// one amount to every timing: the same as changeInterval's, of the m n differences after - before, for
// any values. It is the one a change from 0 has, which no share describes.
std::optional<Interval> shiftInterval(std::span<const double> before, std::span<const double> after,
                                      double confidence = kConfidence);

// The change from `before` to `after` as a share, the estimate that belongs to changeInterval: the median
// of the m n ratios after / before - 1 (the Hodges-Lehmann estimate of a scale factor), which lies inside
// that interval whatever the samples. None for an empty side, a `before` that is not above 0 or an `after`
// below 0.
std::optional<double> changeEstimate(std::span<const double> before, std::span<const double> after);

// max(median - low, high - median) / median: how far the interval reaches from the median, as a share of
// it. 0 for an interval of one point; infinite for a median of 0 with a wider interval.
double halfWidthShare(double median, const Interval& interval);

// The fewest samples whose [min, max] holds the median with at least `confidence`: 6 for 95 %.
std::size_t fewestRunsFor(double confidence);

}  // namespace suite
