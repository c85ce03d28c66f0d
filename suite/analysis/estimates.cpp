#include "suite/analysis/estimates.h"
#include "suite/run/metrics.h"

#include <limits>

namespace suite {

double Estimate::halfWidthShare() const {
  return interval ? suite::halfWidthShare(summary.median, *interval)
                  : std::numeric_limits<double>::infinity();
}

std::optional<Estimate> estimate(const BenchResult& result, std::size_t edition, Metric metric) {
  const auto values = samples(result, edition, metric);
  const auto stats = summarize(values);
  if (!stats) {
    return std::nullopt;
  }
  return Estimate{*stats, medianInterval(values, result.settings.bootstrap), tukeyOutliers(values)};
}

bool preciseWithin(const BenchResult& result, double share) {
  for (std::size_t e = 0; e < result.settings.rows.size(); ++e) {
    for (const auto metric : kComparedMetrics) {
      const auto found = estimate(result, e, metric);
      if (!found || found->halfWidthShare() > share) {
        return false;
      }
    }
  }
  return true;
}

}  // namespace suite
