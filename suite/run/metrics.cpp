/*
 * Gives each metric its names and unit, and draws its figure from a run's record. samples collects
 * those figures for one row through value, and summary hands them on to the statistics. Only
 * result.runs is read, so interfered runs that were replaced stay out.
 */
#include "suite/run/metrics.h"

#include <algorithm>
#include <array>
#include <cassert>

namespace suite {

namespace {

// metricInfo searches by the metric and not by position, so the rows may change places, but a new
// Metric needs a row here and a case in value.
constexpr std::array<MetricInfo, 7> kMetrics{{
    {Metric::Construction, "construction", "Construction", "ms"},
    {Metric::Destruction, "destruction", "Destruction", "ms"},
    {Metric::Find, "find", "Find", "ms"},
    {Metric::Total, "total", "Total", "ms"},
    {Metric::Wall, "wall", "Wall", "ms"},
    {Metric::Cpu, "cpu", "CPU", "ms"},
    {Metric::PeakResident, "peak_rss", "Peak RSS", "MiB"},
}};

}  // namespace

std::span<const MetricInfo> metricInfos() {
  return kMetrics;
}

const MetricInfo& metricInfo(Metric metric) {
  const auto it = std::ranges::find(kMetrics, metric, &MetricInfo::metric);
  assert(it != kMetrics.end());
  return *it;
}

double value(const RunRecord& run, Metric metric) {
  // Names one phase twice, as a member of the measured figures and of the report's whole
  // milliseconds; the measured one wins when there is one.
  const auto phase = [&run](double PhaseMillis::*measured, std::uint64_t PhaseTimes::*reported) {
    return run.measured ? run.measured->millis.*measured : static_cast<double>(run.phases.*reported);
  };
  switch (metric) {
    case Metric::Construction:
      return phase(&PhaseMillis::construction, &PhaseTimes::construction);
    case Metric::Destruction:
      return phase(&PhaseMillis::destruction, &PhaseTimes::destruction);
    case Metric::Find:
      return phase(&PhaseMillis::find, &PhaseTimes::find);
    case Metric::Total:
      return phase(&PhaseMillis::total, &PhaseTimes::total);
    case Metric::Wall:
      return run.wallSeconds * 1000;
    case Metric::Cpu:
      return run.cpuSeconds * 1000;
    case Metric::PeakResident:
      // From KiB to MiB: 51200 becomes 50.
      return static_cast<double>(run.peakResidentKiB) / 1024;
  }
  return 0;
}

std::vector<double> samples(const BenchResult& result, std::size_t row, Metric metric) {
  std::vector<double> values;
  for (const auto& run : result.runs) {
    // A failed run has no figures and would otherwise count as zeros; a row whose runs all failed
    // gives an empty vector.
    if (run.row == row && !run.warmup && run.ok()) {
      values.push_back(value(run, metric));
    }
  }
  return values;
}

std::optional<Summary> summary(const BenchResult& result, std::size_t row, Metric metric) {
  return summarize(samples(result, row, metric));
}

}  // namespace suite
