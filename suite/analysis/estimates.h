// What the runs tell of each edition and metric, with how sure it is.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "suite/run/metrics.h"
#include "suite/stats/order_statistic_interval.h"
#include "suite/stats/outliers.h"
#include "suite/stats/statistics.h"

namespace suite {

// An interval that reaches further than this share of its median from it is flagged.
constexpr double kWideInterval = 0.05;

struct Estimate {
  Summary summary;
  std::optional<Interval> interval;  // of the median; none for fewer than 3 runs
  Outliers outliers;

  // How far the interval reaches from the median, as a share of it (the "±" column); infinite without an
  // interval.
  double halfWidthShare() const;
  bool isWide(double mark = kWideInterval) const { return interval && halfWidthShare() > mark; }
};

// The share beyond which an interval is flagged: the target precision when one is given.
inline double wideMark(const BenchSettings& settings) {
  return settings.targetPrecision.value_or(kWideInterval);
}

// Over the measured successful runs of one edition; none when it has none.
std::optional<Estimate> estimate(const BenchResult& result, std::size_t edition, Metric metric);

// Every edition's compared medians are known to within `share` of themselves, at kConfidence.
bool preciseWithin(const BenchResult& result, double share);

// "[44.0, 46.0]", and after it the confidence where it falls short of kConfidence: "[44.0, 46.0] (93.8%)".
std::string intervalWithConfidence(const Interval& interval, std::string (*format)(double));

// The runs' mean and sample standard deviation, "45.2 ± 1.3", and their range, "44.0 … 47.0": what readers
// of other benchmark tools look for beside the median.
std::string meanText(const Summary& summary);
std::string rangeText(const Summary& summary);

}  // namespace suite
