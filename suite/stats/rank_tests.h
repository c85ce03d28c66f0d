// Rank tests: whether two sets of timings differ, without assuming how timings are distributed.
//
// Both p-values are two-sided: twice the smaller tail of the statistic's distribution under "no
// difference", at most 1. They are exact (the permutation distribution, ties given their mean rank) while
// counting that distribution takes at most a few million steps; above, the normal approximation with the
// tie and continuity corrections, which is close there.
#pragma once

#include <cstddef>
#include <optional>
#include <span>

namespace suite {

// Wilcoxon's signed-rank test of paired `differences` against a median of 0. Zero differences are dropped
// before ranking (Wilcoxon's own way, scipy's zero_method="wilcox"); the others are ranked by magnitude
// and each sign flip is equally likely. Exact up to 215 differences besides the zeros. 1 when no
// difference is left; none for no differences at all.
std::optional<double> signedRankPValue(std::span<const double> differences);

// The Mann-Whitney U test of `first` against `second`, for samples that are not paired: each split of the
// pooled samples into two groups of these sizes is equally likely. Exact up to about 35 samples a side
// (more when one side is small). None when a side has no samples.
std::optional<double> rankSumPValue(std::span<const double> first, std::span<const double> second);

// The smallest p-value signedRankPValue can give for `differences`: the one of every nonzero difference
// on one side, 2 / 2^n. 1 when none is left.
double leastSignedRankPValue(std::span<const double> differences);

// The fewest nonzero differences whose signed-rank p-value can fall below `significance` (0 < it <= 1).
std::size_t signedRankCountFor(double significance);

// The smallest p-value rankSumPValue can give for these sizes: the one of two sides wholly apart,
// 2 / C(m + n, m); ties can only raise it.
double leastRankSumPValue(std::size_t m, std::size_t n);

// The fewest runs a side, the same on both, whose rank-sum p-value can fall below `significance`.
std::size_t rankSumCountFor(double significance);

// The rank of the interval ends for the shift of `second` against `first` (Bauer's interval from the
// Mann-Whitney U): the largest k with P(U < k) <= `tail` for samples without ties, 0 when even the
// extremes are likelier. Exact while counting U's distribution is cheap; above, the normal approximation.
std::size_t rankSumTailCount(std::size_t m, std::size_t n, double tail);

}  // namespace suite
