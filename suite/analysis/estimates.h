// What the runs tell of each edition and metric, with how sure it is.
#pragma once

#include <cstddef>
#include <optional>

#include "suite/run/metrics.h"
#include "suite/stats/bootstrap.h"
#include "suite/stats/outliers.h"
#include "suite/stats/statistics.h"

namespace suite {

// An interval that reaches further than this share of its median from it is flagged.
constexpr double kWideInterval = 0.05;

struct Estimate {
  Summary summary;
  std::optional<Interval> interval;  // of the median; none for a single run
  Outliers outliers;

  // How far the interval reaches from the median, as a share of it (the "±" column); infinite without an
  // interval.
  double halfWidthShare() const;
  bool isWide() const { return interval && halfWidthShare() > kWideInterval; }
};

// Over the measured successful runs of one edition; none when it has none.
std::optional<Estimate> estimate(const BenchResult& result, std::size_t edition, Metric metric);

// Every edition's compared medians are known to within `share` of themselves.
bool preciseWithin(const BenchResult& result, double share);

}  // namespace suite
