// Rank tests: whether two sets of timings differ, without assuming how timings are distributed.
#pragma once

#include <optional>
#include <span>

namespace suite {

// Wilcoxon's signed-rank test of paired `differences` against a median of 0, two-sided. Zero differences
// are dropped; without ties and with at most 30 others the p-value is exact, else from the normal
// approximation with the tie correction and a continuity correction. 1 when no difference is left; none
// for no differences at all.
std::optional<double> signedRankPValue(std::span<const double> differences);

// The Mann-Whitney U test of `first` against `second`, two-sided, for samples that are not paired. Exact
// without ties and with at most 20 samples a side, else the normal approximation with the tie and
// continuity corrections. None when a side has no samples.
std::optional<double> rankSumPValue(std::span<const double> first, std::span<const double> second);

}  // namespace suite
