#include "suite/analysis/estimates.h"

#include <limits>

#include "suite/run/metrics.h"
#include "suite/util/number_text.h"

namespace suite {

namespace {

// The smallest step between two samples: the editions report whole milliseconds, and resident memory
// grows by pages of 4 KiB.
double resolution(Metric metric) {
  return metricInfo(metric).unit == "ms" ? 1.0 : 4.0 / 1024;
}

}  // namespace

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
  return Estimate{*stats, medianInterval(values), tukeyOutliers(values, resolution(metric))};
}

bool preciseWithin(const BenchResult& result, double share) {
  for (std::size_t e = 0; e < result.settings.rows.size(); ++e) {
    for (const auto metric : kComparedMetrics) {
      const auto found = estimate(result, e, metric);
      if (!found || found->halfWidthShare() > share || found->interval->confidence < kConfidence) {
        return false;
      }
    }
  }
  return true;
}

std::string intervalWithConfidence(const Interval& interval, std::string (*format)(double)) {
  std::string text = intervalText(interval.low, interval.high, format);
  if (interval.confidence < kConfidence) {
    text += " (" + percentText(interval.confidence) + ")";
  }
  return text;
}

std::string meanText(const Summary& summary) {
  return measureText(summary.mean) + " ± " + measureText(summary.stddev);
}

std::string rangeText(const Summary& summary) {
  return measureText(summary.min) + " … " + measureText(summary.max);
}

}  // namespace suite
