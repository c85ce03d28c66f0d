#include "suite/stats/change_point.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "suite/stats/rank_tests.h"
#include "suite/stats/statistics.h"

namespace suite {

std::optional<ChangePoint> likeliestChangePoint(std::span<const double> values) {
  if (values.size() < 2 * kFewestASide) {
    return std::nullopt;
  }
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
  best->pValue = std::min(1.0, best->pValue * static_cast<double>(splits));
  // From one run to the next, less the series' own trend: a drift moves each step alike and a change of
  // level moves one, so what is left is the noise. The median absolute deviation of normal values is
  // 1 / 1.4826 of their standard deviation, and a difference of two has sqrt(2) times theirs.
  std::vector<double> steps;
  for (std::size_t i = 1; i < values.size(); ++i) {
    steps.push_back(values[i] - values[i - 1]);
  }
  const double trend = *median(steps);
  for (auto& step : steps) {
    step = std::abs(step - trend);
  }
  best->spread = 1.4826 * *median(steps) / std::sqrt(2.0);
  return best;
}

}  // namespace suite
