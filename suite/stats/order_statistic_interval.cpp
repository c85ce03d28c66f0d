#include "suite/stats/order_statistic_interval.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <boost/math/distributions/binomial.hpp>

#include "suite/stats/rank_tests.h"

namespace suite {

namespace {

constexpr std::size_t kFewestSamples = 3;

// A double's bits as an unsigned number in the double's own order, negative ones included, and back.
std::uint64_t orderedBits(double value) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  constexpr std::uint64_t kSign = std::uint64_t{1} << 63;
  return (bits & kSign) != 0 ? ~bits : bits | kSign;
}

double fromOrderedBits(std::uint64_t ordered) {
  constexpr std::uint64_t kSign = std::uint64_t{1} << 63;
  return std::bit_cast<double>((ordered & kSign) != 0 ? ordered & ~kSign : ~ordered);
}

// The k-th smallest (counting from 1) of pair(after[j], before[i]) over every pair, for `before` and
// `after` sorted and `pair` rising in its first value and falling in its second (a ratio of a `before`
// above 0, a difference), found without forming the m n values: the smallest double t with at least k
// values at most t, by bisection over the bits of t in the doubles' order.
template <class Pair>
double kthOfPairs(std::span<const double> before, std::span<const double> after, std::size_t k, Pair pair) {
  // A larger `before` makes every value smaller, so the values at most t of each next `before` include
  // those of the one before it.
  const auto atMost = [&](std::uint64_t ordered) {
    const double t = fromOrderedBits(ordered);
    std::size_t count = 0;
    std::size_t j = 0;
    for (const double old : before) {
      while (j < after.size() && pair(after[j], old) <= t) {
        ++j;
      }
      count += j;
    }
    return count;
  };
  auto low = orderedBits(pair(after.front(), before.back()));
  auto high = orderedBits(pair(after.back(), before.front()));
  while (low < high) {
    const std::uint64_t middle = low + (high - low) / 2;
    if (atMost(middle) >= k) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  return fromOrderedBits(low);
}

double kthRatio(std::span<const double> before, std::span<const double> after, std::size_t k) {
  return kthOfPairs(before, after, k, [](double now, double old) { return now / old; });
}

double kthDifference(std::span<const double> before, std::span<const double> after, std::size_t k) {
  return kthOfPairs(before, after, k, [](double now, double old) { return now - old; });
}

// The interval of the pairs' ratios or differences, as `kth` finds the k-th smallest of them in both sides
// sorted: from the k-th smallest to the k-th largest, k from U's distribution, or the extremes at the
// confidence they hold where even they hold less than `confidence`.
Interval pairsInterval(std::span<const double> before, std::span<const double> after, double confidence,
                       double (*kth)(std::span<const double>, std::span<const double>, std::size_t)) {
  std::vector<double> was(before.begin(), before.end());
  std::vector<double> now(after.begin(), after.end());
  std::ranges::sort(was);
  std::ranges::sort(now);
  const std::size_t pairs = was.size() * now.size();
  std::size_t k = rankSumTailCount(was.size(), now.size(), (1 - confidence) / 2);
  Interval interval;
  interval.confidence = k == 0 ? 1 - leastRankSumPValue(was.size(), now.size()) : confidence;
  k = std::max<std::size_t>(k, 1);
  interval.low = kth(was, now, k);
  interval.high = kth(was, now, pairs + 1 - k);
  return interval;
}

// Whether every ratio after[j] / before[i] is a share that a timing can change by.
bool ratiosDefined(std::span<const double> before, std::span<const double> after) {
  return std::ranges::none_of(before, [](double v) { return !(v > 0); }) &&
         std::ranges::none_of(after, [](double v) { return !(v >= 0); });
}

}  // namespace

std::optional<Interval> medianInterval(std::span<const double> samples, double confidence) {
  const std::size_t n = samples.size();
  if (n < kFewestSamples) {
    return std::nullopt;
  }
  // The largest k with P(B <= k - 1) <= (1 - confidence) / 2; the k-th sample from each end holds the
  // median with probability 1 - 2 P(B <= k - 1), whatever the distribution.
  const boost::math::binomial_distribution<double> signs(static_cast<double>(n), 0.5);
  const double tail = (1 - confidence) / 2;
  std::size_t k = 0;
  std::size_t beyond = (n + 1) / 2 + 1;
  while (k + 1 < beyond) {
    const std::size_t middle = k + (beyond - k) / 2;
    if (boost::math::cdf(signs, static_cast<double>(middle - 1)) <= tail) {
      k = middle;
    } else {
      beyond = middle;
    }
  }
  Interval interval;
  if (k == 0) {
    k = 1;
    interval.confidence = 1 - std::ldexp(2.0, -static_cast<int>(n));
  } else {
    interval.confidence = confidence;
  }
  std::vector<double> sorted(samples.begin(), samples.end());
  std::ranges::sort(sorted);
  interval.low = sorted[k - 1];
  interval.high = sorted[n - k];
  return interval;
}

std::optional<Interval> changeInterval(std::span<const double> before, std::span<const double> after,
                                       double confidence) {
  if (before.size() < kFewestSamples || after.size() < kFewestSamples || !ratiosDefined(before, after)) {
    return std::nullopt;
  }
  auto interval = pairsInterval(before, after, confidence, kthRatio);
  interval.low -= 1;
  interval.high -= 1;
  return interval;
}

std::optional<Interval> shiftInterval(std::span<const double> before, std::span<const double> after,
                                      double confidence) {
  const auto finite = [](double v) { return std::isfinite(v); };
  if (before.size() < kFewestSamples || after.size() < kFewestSamples ||
      !std::ranges::all_of(before, finite) || !std::ranges::all_of(after, finite)) {
    return std::nullopt;
  }
  return pairsInterval(before, after, confidence, kthDifference);
}

std::optional<double> changeEstimate(std::span<const double> before, std::span<const double> after) {
  if (before.empty() || after.empty() || !ratiosDefined(before, after)) {
    return std::nullopt;
  }
  std::vector<double> was(before.begin(), before.end());
  std::vector<double> now(after.begin(), after.end());
  std::ranges::sort(was);
  std::ranges::sort(now);
  const std::size_t count = was.size() * now.size();
  // The middle ratio, or the mean of the two middle ones.
  const double low = kthRatio(was, now, (count + 1) / 2);
  const double high = count % 2 == 1 ? low : kthRatio(was, now, count / 2 + 1);
  return (low + high) / 2 - 1;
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

std::size_t fewestRunsFor(double confidence) {
  std::size_t count = 1;
  // [min, max] misses the median when every sample falls on one side of it: 2 / 2^n.
  while (2 * std::ldexp(1.0, -static_cast<int>(count)) > 1 - confidence) {
    ++count;
  }
  return count;
}

}  // namespace suite
