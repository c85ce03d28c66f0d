// What is measured of each run, and the figures of one edition's runs.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "suite/run/bench.h"
#include "suite/stats/statistics.h"

namespace suite {

// What is measured of each run.
enum class Metric { Construction, Destruction, Find, Total, Wall, Cpu, PeakResident };

struct MetricInfo {
  Metric metric;
  std::string_view key;    // in exports: "construction", "wall", ...
  std::string_view label;  // for people: "Construction", "Wall", ...
  std::string_view unit;   // "ms" or "MiB"
};

std::span<const MetricInfo> metricInfos();
const MetricInfo& metricInfo(Metric metric);

// The metrics that editions are compared by: the phases of their reports and the runner's wall time.
inline constexpr Metric kComparedMetrics[] = {Metric::Construction, Metric::Destruction, Metric::Find,
                                              Metric::Total, Metric::Wall};

// The metric of one successful run, in its unit.
double value(const RunRecord& run, Metric metric);

// The metric over the measured successful runs of one edition, in round order.
std::vector<double> samples(const BenchResult& result, std::size_t row, Metric metric);
std::optional<Summary> summary(const BenchResult& result, std::size_t row, Metric metric);

}  // namespace suite
