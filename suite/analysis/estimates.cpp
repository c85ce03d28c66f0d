/*
 * Turns the runs of a bench into a median with its interval and outliers per row and metric, and
 * judges a target precision, given as a share of the median. estimate feeds preciseWithin, which
 * tells whether the target is met. resolution feeds the outlier fences and unreachableTargets,
 * which finds where the clock is too coarse for the target; unreachableText and unreachableRemedy
 * put that list into words. Nothing is kept between calls: each works from the BenchResult as it
 * stands.
 */
#include "suite/analysis/estimates.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "suite/run/metrics.h"
#include "suite/util/number_text.h"

namespace suite {

namespace {

// The runner's clocks: the wall time from a monotonic clock in nanoseconds, the CPU time from the
// system's accounting in microseconds; resident memory grows by pages of 4 KiB.
constexpr double kWallStepMillis = 1e-6;
constexpr double kCpuStepMillis = 1e-3;
constexpr double kPageMebibytes = 4.0 / 1024;

// The successful runs of one edition, warm-ups included.
template <class Each>
void eachSuccessfulRun(const BenchResult& result, std::size_t row, const Each& each) {
  for (const auto& run : result.runs) {
    if (run.row == row && run.ok()) {
      each(run);
    }
  }
}

}  // namespace

double resolution(const BenchResult& result, std::size_t row, Metric metric) {
  switch (metric) {
    case Metric::Wall:
      return kWallStepMillis;
    case Metric::Cpu:
      return kCpuStepMillis;
    case Metric::PeakResident:
      return kPageMebibytes;
    // The other metrics have no fixed step: theirs depends on how each run was measured.
    default:
      break;
  }
  double step = 0;
  eachSuccessfulRun(result, row, [&](const RunRecord& run) {
    // The coarsest run decides: steps of 1e-6 and 1.0 give 1.0. A run without measured data counts
    // as a whole millisecond.
    step = std::max(step, run.measured ? run.measured->stepMillis : 1.0);
  });
  // Without a run, what a twin without a trace reports in.
  return step > 0 ? step : 1.0;
}

bool wholeMillisRow(const BenchResult& result, std::size_t row) {
  bool whole = false;
  // One run in whole milliseconds marks the row; a row without a successful run stays false.
  eachSuccessfulRun(result, row, [&](const RunRecord& run) { whole = whole || run.wholeMillis(); });
  return whole;
}

double Estimate::halfWidthShare() const {
  // The qualifier is needed, as the member's own name hides the free function. Infinity makes a
  // missing interval fail every finite limit.
  return interval ? suite::halfWidthShare(summary.median, *interval)
                  : std::numeric_limits<double>::infinity();
}

std::optional<Estimate> estimate(const BenchResult& result, std::size_t row, Metric metric) {
  const auto values = samples(result, row, metric);
  const auto stats = summarize(values);
  if (!stats) {
    return std::nullopt;
  }
  return Estimate{*stats, medianInterval(values), tukeyOutliers(values, resolution(result, row, metric))};
}

std::span<const Metric> targetMetrics(const BenchSettings& settings) {
  // The span borrows the vector inside settings, so the settings must outlive it.
  if (settings.targetMetrics.empty()) {
    return kComparedMetrics;
  }
  return settings.targetMetrics;
}

bool preciseWithin(const BenchResult& result, double share) {
  for (std::size_t e = 0; e < result.settings.rows.size(); ++e) {
    for (const auto metric : targetMetrics(result.settings)) {
      const auto found = estimate(result, e, metric);
      // The order matters: without an interval the half width is infinite and exceeds a finite
      // share, so the interval is read only when there is one.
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

std::vector<UnreachableTarget> unreachableTargets(const BenchResult& result, double share) {
  std::vector<UnreachableTarget> out;
  for (std::size_t e = 0; e < result.settings.rows.size(); ++e) {
    for (const auto metric : targetMetrics(result.settings)) {
      std::vector<double> values;
      // Collects its own values, warm-ups included, so that a target can be judged before the
      // first measured run.
      eachSuccessfulRun(result, e, [&](const RunRecord& run) { values.push_back(value(run, metric)); });
      const auto middle = median(values);
      const double step = resolution(result, e, metric);
      // Multiplying instead of dividing copes with a median of 0, where a positive step is always
      // too coarse. With a share of 0.05 and a step of 1, a median of 7.4 is listed (1 > 0.37) and
      // one of 40 is not (1 < 2).
      if (middle && step > share * std::abs(*middle)) {
        out.push_back({e, metric, step, *middle});
      }
    }
  }
  return out;
}

std::string unreachableText(const BenchResult& result, const UnreachableTarget& target) {
  const auto& info = metricInfo(target.metric);
  std::string text = result.settings.label(target.row) + " " + std::string(info.label) + " (in steps of " +
                     shortNumber(target.resolution) + " " + std::string(info.unit);
  // A median of 0 has no share to give, so only the step is told.
  if (target.median > 0) {
    text += ", " + percentText(target.resolution / target.median) + " of its median";
  }
  return text + ")";
}

std::string unreachableRemedy(const BenchResult& result, std::span<const UnreachableTarget> unreachable) {
  std::vector<std::string> remedies;
  std::string kept;
  for (const auto metric : targetMetrics(result.settings)) {
    // A metric is kept only if no row lists it: one row out of reach drops it for all.
    if (std::ranges::none_of(unreachable, [&](const auto& target) { return target.metric == metric; })) {
      if (!kept.empty()) {
        kept += ',';
      }
      kept += metricInfo(metric).key;
    }
  }
  // With every target metric out of reach nothing would be left to name, so this remedy is not
  // offered.
  if (!kept.empty()) {
    remedies.push_back("leave them out (--target-metric " + kept + ")");
  }
  double needed = 0;
  for (const auto& target : unreachable) {
    // The worst target decides. A median of 0 makes the need infinite, which rules out the
    // precision remedy below.
    needed = std::max(needed, target.median > 0 ? target.resolution / target.median
                                                : std::numeric_limits<double>::infinity());
  }
  if (needed <= 1) {
    // Rounded up to a whole percent: 0.135 becomes 14, since 13 would still be finer than the step
    // allows.
    remedies.push_back("ask for --target-precision " + shortNumber(std::ceil(needed * 100)));
  }
  if (std::ranges::any_of(unreachable,
                          [&](const auto& target) { return wholeMillisRow(result, target.row); })) {
    remedies.push_back("bench a twin that writes the trace of its clock readings");
  }
  if (remedies.empty()) {
    remedies.emplace_back("measure with a finer clock");
  }
  std::string text;
  for (std::size_t i = 0; i < remedies.size(); ++i) {
    // Two remedies read "a or b", three "a, b or c".
    text += (i == 0 ? "" : i + 1 == remedies.size() ? " or " : ", ") + remedies[i];
  }
  return text;
}

}  // namespace suite
