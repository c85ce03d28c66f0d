#include "suite/stats/rank_tests.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include <boost/math/distributions/normal.hpp>

namespace suite {

namespace {

constexpr std::size_t kExactSignedRank = 30;
constexpr std::size_t kExactRankSum = 20;

struct Ranked {
  std::vector<double> ranks;  // of each value, in the given order; ties share their mean rank
  double tieTerm = 0;         // the sum of t^3 - t over the groups of t tied values
  bool tied = false;
};

Ranked rank(std::span<const double> values) {
  std::vector<std::size_t> order(values.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::ranges::sort(order, [&](std::size_t a, std::size_t b) { return values[a] < values[b]; });
  Ranked ranked;
  ranked.ranks.resize(values.size());
  for (std::size_t begin = 0; begin < order.size();) {
    std::size_t end = begin + 1;
    while (end < order.size() && values[order[end]] == values[order[begin]]) {
      ++end;
    }
    const double shared = (static_cast<double>(begin + end) + 1) / 2;
    for (std::size_t i = begin; i < end; ++i) {
      ranked.ranks[order[i]] = shared;
    }
    const auto t = static_cast<double>(end - begin);
    ranked.tieTerm += t * t * t - t;
    ranked.tied = ranked.tied || end - begin > 1;
    begin = end;
  }
  return ranked;
}

// Two-sided, from how many of `total` equally likely outcomes fall at or below and at or above.
double twoSided(double atOrBelow, double atOrAbove, double total) {
  return std::min(1.0, 2 * std::min(atOrBelow, atOrAbove) / total);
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
  double positiveSum = 0;
  for (std::size_t i = 0; i < n; ++i) {
    positiveSum += positive[i] ? ranked.ranks[i] : 0;
  }
  const auto count = static_cast<double>(n);
  if (!ranked.tied && n <= kExactSignedRank) {
    // ways[s]: the subsets of the ranks 1..n that sum to s.
    const std::size_t most = n * (n + 1) / 2;
    std::vector<double> ways(most + 1, 0);
    ways[0] = 1;
    for (std::size_t r = 1; r <= n; ++r) {
      for (std::size_t s = most; s >= r; --s) {
        ways[s] += ways[s - r];
      }
    }
    const auto w = static_cast<std::size_t>(positiveSum);
    const double below =
        std::accumulate(ways.begin(), ways.begin() + static_cast<std::ptrdiff_t>(w) + 1, 0.0);
    const double above = std::accumulate(ways.begin() + static_cast<std::ptrdiff_t>(w), ways.end(), 0.0);
    return twoSided(below, above, std::ldexp(1.0, static_cast<int>(n)));
  }
  const double mean = count * (count + 1) / 4;
  const double variance = count * (count + 1) * (2 * count + 1) / 24 - ranked.tieTerm / 48;
  return normalTwoSided(positiveSum, mean, variance);
}

std::optional<double> rankSumPValue(std::span<const double> first, std::span<const double> second) {
  if (first.empty() || second.empty()) {
    return std::nullopt;
  }
  std::vector<double> both(first.begin(), first.end());
  both.insert(both.end(), second.begin(), second.end());
  const auto ranked = rank(both);
  const std::size_t m = first.size();
  const std::size_t n = second.size();
  const double firstRanks =
      std::accumulate(ranked.ranks.begin(), ranked.ranks.begin() + static_cast<std::ptrdiff_t>(m), 0.0);
  const double u = firstRanks - static_cast<double>(m * (m + 1)) / 2;
  if (!ranked.tied && m <= kExactRankSum && n <= kExactRankSum) {
    // ways[i][j][u]: the orderings of i values of the first and j of the second with statistic u,
    // counted row by row in i: a first value placed last adds j to u.
    const std::size_t most = m * n;
    std::vector<std::vector<double>> previous(n + 1, std::vector<double>(most + 1, 0));
    for (std::size_t j = 0; j <= n; ++j) {
      previous[j][0] = 1;
    }
    for (std::size_t i = 1; i <= m; ++i) {
      std::vector<std::vector<double>> current(n + 1, std::vector<double>(most + 1, 0));
      current[0][0] = 1;
      for (std::size_t j = 1; j <= n; ++j) {
        for (std::size_t s = 0; s <= most; ++s) {
          current[j][s] = current[j - 1][s] + (s >= j ? previous[j][s - j] : 0);
        }
      }
      previous = std::move(current);
    }
    const auto& ways = previous[n];
    const auto statistic = static_cast<std::size_t>(u);
    const double below =
        std::accumulate(ways.begin(), ways.begin() + static_cast<std::ptrdiff_t>(statistic) + 1, 0.0);
    const double above =
        std::accumulate(ways.begin() + static_cast<std::ptrdiff_t>(statistic), ways.end(), 0.0);
    return twoSided(below, above, std::accumulate(ways.begin(), ways.end(), 0.0));
  }
  const auto sizes = static_cast<double>(m) * static_cast<double>(n);
  const auto total = static_cast<double>(m + n);
  const double variance = sizes / 12 * ((total + 1) - ranked.tieTerm / (total * (total - 1)));
  return normalTwoSided(u, sizes / 2, variance);
}

}  // namespace suite
