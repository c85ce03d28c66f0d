#include "suite/stats/rank_tests.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <numeric>
#include <vector>

#include <boost/math/distributions/normal.hpp>

namespace suite {

namespace {

// The most steps an exact distribution may take: a few milliseconds.
constexpr double kExactSteps = 1e7;

struct Ranked {
  // Twice the rank of each value, in the given order: ties share their mean rank, and twice a mean rank
  // is whole, so that sums of ranks are counted exactly.
  std::vector<std::size_t> doubledRanks;
  double tieTerm = 0;  // the sum of t^3 - t over the groups of t tied values
};

Ranked rank(std::span<const double> values) {
  std::vector<std::size_t> order(values.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::ranges::sort(order, [&](std::size_t a, std::size_t b) { return values[a] < values[b]; });
  Ranked ranked;
  ranked.doubledRanks.resize(values.size());
  for (std::size_t begin = 0; begin < order.size();) {
    std::size_t end = begin + 1;
    while (end < order.size() && values[order[end]] == values[order[begin]]) {
      ++end;
    }
    // The ranks begin + 1 to end, whose mean doubled is begin + end + 1.
    for (std::size_t i = begin; i < end; ++i) {
      ranked.doubledRanks[order[i]] = begin + end + 1;
    }
    const auto t = static_cast<double>(end - begin);
    ranked.tieTerm += t * t * t - t;
    begin = end;
  }
  return ranked;
}

// Two-sided, from the distribution `weights` over the statistic 0, 1, ... (any scale) and the statistic
// observed.
double twoSided(std::span<const double> weights, std::size_t observed) {
  const auto at = weights.begin() + static_cast<std::ptrdiff_t>(observed);
  const double below = std::accumulate(weights.begin(), at + 1, 0.0);
  const double above = std::accumulate(at, weights.end(), 0.0);
  return std::min(1.0, 2 * std::min(below, above) / (below + above - *at));
}

double normalTwoSided(double statistic, double mean, double variance) {
  if (variance <= 0) {
    return 1;
  }
  const double distance = std::max(0.0, std::abs(statistic - mean) - 0.5);
  const boost::math::normal standard;
  return std::min(1.0,
                  2 * boost::math::cdf(boost::math::complement(standard, distance / std::sqrt(variance))));
}

// The share of the sign flips of `doubledRanks` under which the positive ones sum to each total.
std::vector<double> signFlipDistribution(std::span<const std::size_t> doubledRanks) {
  const std::size_t most = std::accumulate(doubledRanks.begin(), doubledRanks.end(), std::size_t{0});
  std::vector<double> shares(most + 1, 0);
  shares[0] = 1;
  std::size_t reached = 0;
  for (const std::size_t r : doubledRanks) {
    reached += r;
    for (std::size_t s = reached; s >= r; --s) {
      shares[s] = (shares[s] + shares[s - r]) / 2;
    }
    for (std::size_t s = 0; s < r; ++s) {
      shares[s] /= 2;
    }
  }
  return shares;
}

// How many ways `count` of `doubledRanks` sum to each total.
std::vector<double> subsetSumDistribution(std::span<const std::size_t> doubledRanks, std::size_t count) {
  std::vector<std::size_t> sorted(doubledRanks.begin(), doubledRanks.end());
  std::ranges::sort(sorted, std::greater<>());
  const std::size_t most =
      std::accumulate(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(count), std::size_t{0});
  // ways[j][s]: the choices of j of the ranks so far that sum to s.
  std::vector<std::vector<double>> ways(count + 1, std::vector<double>(most + 1, 0));
  ways[0][0] = 1;
  std::size_t taken = 0;
  for (const std::size_t r : doubledRanks) {
    taken = std::min(taken + 1, count);
    for (std::size_t j = taken; j >= 1; --j) {
      for (std::size_t s = most; s >= r; --s) {
        ways[j][s] += ways[j - 1][s - r];
      }
    }
  }
  return std::move(ways[count]);
}

// The share of orderings of m against n samples without ties with each U, counted as the coefficients of
// the Gaussian binomial [m + n, m] = prod over i of (1 - q^(l + i)) / (1 - q^i), i from 1 to the smaller
// size k and l the larger (Harding's algorithm): k * m * n steps.
std::vector<double> rankSumNullDistribution(std::size_t m, std::size_t n) {
  const std::size_t k = std::min(m, n);
  const std::size_t l = std::max(m, n);
  std::vector<double> shares(m * n + 1, 0);
  shares[0] = 1;
  for (std::size_t i = 1; i <= k; ++i) {
    const std::size_t degree = i * l;
    for (std::size_t s = degree; s >= l + i; --s) {
      shares[s] -= shares[s - l - i];
    }
    for (std::size_t s = i; s <= degree; ++s) {
      shares[s] += shares[s - i];
    }
    // The step multiplies the coefficients' sum by (l + i) / i; scaled back, they stay shares.
    const double scale = static_cast<double>(i) / static_cast<double>(l + i);
    for (std::size_t s = 0; s <= degree; ++s) {
      shares[s] *= scale;
    }
  }
  return shares;
}

}  // namespace

std::optional<double> signedRankPValue(std::span<const double> differences) {
  if (differences.empty()) {
    return std::nullopt;
  }
  std::vector<double> magnitudes;
  std::vector<bool> positive;
  for (const double difference : differences) {
    if (difference != 0) {
      magnitudes.push_back(std::abs(difference));
      positive.push_back(difference > 0);
    }
  }
  const std::size_t n = magnitudes.size();
  if (n == 0) {
    return 1.0;
  }
  const auto ranked = rank(magnitudes);
  std::size_t positiveSum = 0;
  for (std::size_t i = 0; i < n; ++i) {
    positiveSum += positive[i] ? ranked.doubledRanks[i] : 0;
  }
  const auto count = static_cast<double>(n);
  if (count * count * (count + 1) <= kExactSteps) {
    return twoSided(signFlipDistribution(ranked.doubledRanks), positiveSum);
  }
  const double mean = count * (count + 1) / 4;
  const double variance = count * (count + 1) * (2 * count + 1) / 24 - ranked.tieTerm / 48;
  return normalTwoSided(static_cast<double>(positiveSum) / 2, mean, variance);
}

std::optional<double> rankSumPValue(std::span<const double> first, std::span<const double> second) {
  if (first.empty() || second.empty()) {
    return std::nullopt;
  }
  // The smaller side's rank sum is counted: the same p-value, in fewer steps.
  const auto [small, large] =
      first.size() <= second.size() ? std::pair(first, second) : std::pair(second, first);
  std::vector<double> both(small.begin(), small.end());
  both.insert(both.end(), large.begin(), large.end());
  const auto ranked = rank(both);
  const std::size_t m = small.size();
  const std::size_t n = large.size();
  const auto smallRanks = std::span(ranked.doubledRanks).first(m);
  const std::size_t rankSum = std::accumulate(smallRanks.begin(), smallRanks.end(), std::size_t{0});
  const auto total = static_cast<double>(m + n);
  const auto sides = static_cast<double>(m) * static_cast<double>(n);
  // Each of the pooled samples updates m rows of sums up to the m highest doubled ranks.
  const double steps =
      total * static_cast<double>(m) * static_cast<double>(m) * (2 * total - static_cast<double>(m) + 1);
  if (steps <= kExactSteps) {
    return twoSided(subsetSumDistribution(ranked.doubledRanks, m), rankSum);
  }
  const double u = static_cast<double>(rankSum) / 2 - static_cast<double>(m * (m + 1)) / 2;
  const double variance = sides / 12 * ((total + 1) - ranked.tieTerm / (total * (total - 1)));
  return normalTwoSided(u, sides / 2, variance);
}

double leastSignedRankPValue(std::span<const double> differences) {
  const auto nonzero = std::ranges::count_if(differences, [](double d) { return d != 0; });
  return std::min(1.0, std::ldexp(2.0, -static_cast<int>(std::min<std::ptrdiff_t>(nonzero, 2000))));
}

std::size_t signedRankCountFor(double significance) {
  assert(significance > 0);
  std::size_t n = 1;
  while (std::ldexp(2.0, -static_cast<int>(n)) >= significance) {
    ++n;
  }
  return n;
}

double leastRankSumPValue(std::size_t m, std::size_t n) {
  if (m == 0 || n == 0) {
    return 1;
  }
  const auto logWays = std::lgamma(static_cast<double>(m + n) + 1) - std::lgamma(static_cast<double>(m) + 1) -
                       std::lgamma(static_cast<double>(n) + 1);
  return std::min(1.0, 2 * std::exp(-logWays));
}

std::size_t rankSumCountFor(double significance) {
  assert(significance > 0);
  std::size_t n = 1;
  while (leastRankSumPValue(n, n) >= significance) {
    ++n;
  }
  return n;
}

std::size_t rankSumTailCount(std::size_t m, std::size_t n, double tail) {
  if (m == 0 || n == 0) {
    return 0;
  }
  const auto sides = static_cast<double>(m) * static_cast<double>(n);
  if (static_cast<double>(std::min(m, n)) * sides <= kExactSteps) {
    const auto shares = rankSumNullDistribution(m, n);
    std::size_t k = 0;
    double below = 0;
    while (k < shares.size() && below + shares[k] <= tail) {
      below += shares[k];
      ++k;
    }
    return k;
  }
  const double spread = std::sqrt(sides * static_cast<double>(m + n + 1) / 12);
  const boost::math::normal standard;
  const double k = std::floor(sides / 2 + boost::math::quantile(standard, tail) * spread + 0.5);
  return static_cast<std::size_t>(std::max(0.0, k));
}

}  // namespace suite
