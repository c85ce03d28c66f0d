// What the runs tell of each edition and metric, with how sure it is.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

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

// The step one edition's `metric` was measured in, the coarsest over its successful runs: for a phase, a
// nanosecond from the twin's trace, else its report's last digit (a millisecond for most); a nanosecond
// for the wall time, a microsecond for the CPU time, a page of 4 KiB for memory.
double resolution(const BenchResult& result, std::size_t row, Metric metric);

// Whether one edition's phases are whole milliseconds: those of a report, from a twin without a trace.
bool wholeMillisRow(const BenchResult& result, std::size_t row);

// Over the measured successful runs of one edition; none when it has none. Its outliers' fences are
// floored at the metric's resolution.
std::optional<Estimate> estimate(const BenchResult& result, std::size_t row, Metric metric);

// The metrics a target precision applies to: those the settings name, else every compared one.
std::span<const Metric> targetMetrics(const BenchSettings& settings);

// Every edition's medians of the target metrics are known to within `share` of themselves, at
// kConfidence.
bool preciseWithin(const BenchResult& result, double share);

// A target metric of a row whose resolution is coarser than the target precision allows: its interval
// can reach within the target only where the runs fall on one or two steps of its clock.
struct UnreachableTarget {
  std::size_t row = 0;
  Metric metric{};
  double resolution = 0;  // in the metric's unit
  double median = 0;      // of every successful run so far, warm-ups included
};

// The target metrics of every row whose resolution is more than `share` of its median, from the
// successful runs so far (a warm-up tells as well as a measured run).
std::vector<UnreachableTarget> unreachableTargets(const BenchResult& result, double share);

// "merrow-plain Destruction (in steps of 1 ms, 13.5% of its median)".
std::string unreachableText(const BenchResult& result, const UnreachableTarget& target);

// What helps where `unreachable` cannot reach `share`: the target metrics without them, or a target of at
// least their resolution: "leave them out (--target-metric construction,find,total,wall) or ask for
// --target-precision 14".
std::string unreachableRemedy(const BenchResult& result, std::span<const UnreachableTarget> unreachable);

// "[44.0, 46.0]", and after it the confidence where it falls short of kConfidence: "[44.0, 46.0] (93.8%)".
std::string intervalWithConfidence(const Interval& interval, std::string (*format)(double));

// The runs' mean and sample standard deviation, "45.2 ± 1.3", and their range, "44.0 … 47.0": what readers
// of other benchmark tools look for beside the median.
std::string meanText(const Summary& summary);
std::string rangeText(const Summary& summary);

}  // namespace suite
