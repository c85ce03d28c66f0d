/*
 * Tries each allowed split of a series, keeps the one whose rank-sum p-value is smallest, and
 * corrects that p-value for the number tried.
 */
#include "suite/stats/change_point.h"

#include <algorithm>

#include "suite/stats/rank_tests.h"
#include "suite/stats/statistics.h"

namespace suite {

std::optional<ChangePoint> likeliestChangePoint(std::span<const double> values) {
  if (values.size() < 2 * kFewestASide) {
    return std::nullopt;
  }
  // For 8 values this is 3: splits at 3, 4 and 5.
  const std::size_t splits = values.size() - 2 * kFewestASide + 1;
  std::optional<ChangePoint> best;
  for (std::size_t at = kFewestASide; at + kFewestASide <= values.size(); ++at) {
    const auto before = values.first(at);
    const auto after = values.subspan(at);
    const double p = rankSumPValue(before, after).value_or(1);
    if (!best || p < best->pValue) {
      best = ChangePoint{at, *median(before), *median(after), p};
    }
  }
  // The length check guarantees at least one split, so best is set here.
  best->pValue = std::min(1.0, best->pValue * static_cast<double>(splits));
  return best;
}

}  // namespace suite
