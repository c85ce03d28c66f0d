/*
 * Looks for the most distant run in each row and compared metric, and puts what it finds into
 * words. judged() decides which pairs of row and metric are tested; apartJudged counts them first,
 * because apartRuns divides the significance by that count before it tests the first one.
 * measuredRuns then supplies the values with their rounds, so that an outlier's position leads
 * back to its run.
 */
#include "suite/analysis/apart_runs.h"

#include <algorithm>
#include <cmath>

#include "suite/analysis/estimates.h"
#include "suite/stats/outliers.h"
#include "suite/stats/statistics.h"
#include "suite/util/number_text.h"

namespace suite {

namespace {

// Parallel lists: values[i] was measured in rounds[i], so both must grow together.
struct Runs {
  std::vector<double> values;
  std::vector<std::size_t> rounds;
};

Runs measuredRuns(const BenchResult& result, std::size_t row, Metric metric) {
  Runs out;
  for (const auto& run : result.runs) {
    if (run.row == row && !run.warmup && run.ok()) {
      out.values.push_back(value(run, metric));
      out.rounds.push_back(run.round);
    }
  }
  return out;
}

// Whether a row's phases are fine enough to be judged, and its metric has runs enough, all above 0.
bool judged(const BenchResult& result, std::size_t row, Metric metric) {
  // All four phases are checked whatever `metric` is, so one coarse phase takes the whole row out.
  // With a median of 500, a step of 0.5 still passes and a step of 1 does not.
  for (const auto phase : {Metric::Construction, Metric::Destruction, Metric::Find, Metric::Total}) {
    const auto middle = median(samples(result, row, phase));
    if (!middle || resolution(result, row, phase) > kFinestJudged * *middle) {
      return false;
    }
  }
  const auto values = samples(result, row, metric);
  return values.size() >= kFewestForOutliers && std::ranges::all_of(values, [](double v) { return v > 0; });
}

}  // namespace

std::size_t apartJudged(const BenchResult& result) {
  std::size_t count = 0;
  for (std::size_t e = 0; e < result.settings.rows.size(); ++e) {
    for (const auto metric : kComparedMetrics) {
      count += judged(result, e, metric) ? 1 : 0;
    }
  }
  return count;
}

std::vector<ApartRun> apartRuns(const BenchResult& result) {
  std::vector<ApartRun> out;
  const std::size_t count = apartJudged(result);
  if (count == 0) {
    return out;
  }
  // With 12 metrics judged, each test gets 0.03 / 12 = 0.0025. The return above keeps the divisor
  // from being 0.
  const double significance = kApartSignificance / static_cast<double>(count);
  for (std::size_t e = 0; e < result.settings.rows.size(); ++e) {
    for (const auto metric : kComparedMetrics) {
      if (!judged(result, e, metric)) {
        continue;
      }
      const auto runs = measuredRuns(result, e, metric);
      std::vector<double> logs;
      std::ranges::transform(runs.values, std::back_inserter(logs), [](double v) { return std::log(v); });
      // Needs at least one run: judged() counted them through samples(), which must select the
      // same runs as measuredRuns.
      const double middle = *median(runs.values);
      // A spread below one step of the clock tells nothing.
      const double least = std::log1p(resolution(result, e, metric) / middle);
      // The position found in `logs` also fits `values` and `rounds`, since the transform keeps
      // their order. The value reported is the time itself, not its logarithm.
      if (const auto at = grubbsOutlier(logs, significance, least)) {
        out.push_back({e, metric, runs.rounds[*at], runs.values[*at], middle});
      }
    }
  }
  return out;
}

std::string apartText(const BenchResult& result, const ApartRun& apart) {
  const auto& info = metricInfo(apart.metric);
  // Rounds count from 0, so round 3 is shown as run 4.
  return result.settings.label(apart.row) + " run " + std::to_string(apart.round + 1) + " (" +
         std::string(info.label) + " " + measureText(apart.value) + " " + std::string(info.unit) +
         ", median " + measureText(apart.median) + ")";
}

}  // namespace suite
