/*
 * Condenses the per-phase counters of a row's runs into medians. eachCounted alone decides which
 * runs qualify, and both countedRuns and phaseUsage go through it, so the count always matches the
 * runs behind the medians. phaseUsage makes one pass over them for each entry of kPhases.
 */
#include "suite/analysis/phase_usage.h"

#include <vector>

#include "suite/stats/statistics.h"

namespace suite {

namespace {

// The member pointer lets one loop read any phase out of a run's PhaseUsages.
struct UsagePhase {
  PhaseUsage PhaseUsages::*usage;
  std::string_view key;
  std::string_view label;
};

// This order is the order of the result, whose array size must match this one.
constexpr std::array<UsagePhase, 4> kPhases{{
    {&PhaseUsages::total, "total", "Total"},
    {&PhaseUsages::construction, "construction", "Construction"},
    {&PhaseUsages::destruction, "destruction", "Destruction"},
    {&PhaseUsages::find, "find", "Find"},
}};

constexpr double kNanosPerMilli = 1e6;

template <class Each>
void eachCounted(const BenchResult& result, std::size_t row, const Each& each) {
  for (const auto& run : result.runs) {
    // Tests measured before reaching into it for usage; both may be absent.
    if (run.row == row && !run.warmup && run.ok() && run.measured && run.measured->usage) {
      each(*run.measured->usage);
    }
  }
}

}  // namespace

std::size_t countedRuns(const BenchResult& result, std::size_t row) {
  std::size_t count = 0;
  eachCounted(result, row, [&](const PhaseUsages&) { ++count; });
  return count;
}

std::optional<std::array<PhaseUsageSummary, 4>> phaseUsage(const BenchResult& result, std::size_t row) {
  // Guarantees at least one value in each vector below, which the unchecked dereferences of the
  // medians rely on.
  if (countedRuns(result, row) == 0) {
    return std::nullopt;
  }
  std::array<PhaseUsageSummary, 4> out;
  for (std::size_t p = 0; p < kPhases.size(); ++p) {
    const auto& phase = kPhases[p];
    std::vector<double> cpu;
    std::vector<double> off;
    std::vector<double> share;
    std::vector<double> faults;
    std::vector<double> switches;
    eachCounted(result, row, [&](const PhaseUsages& usages) {
      const auto& usage = usages.*phase.usage;
      cpu.push_back(static_cast<double>(usage.cpuNs) / kNanosPerMilli);
      off.push_back(static_cast<double>(usage.offCpuNs) / kNanosPerMilli);
      const auto span = usage.cpuNs + usage.offCpuNs;
      // 3 ms on the processor and 1 ms off it give 0.25; a phase that took no time at all counts
      // as 0 instead of dividing by zero.
      share.push_back(span > 0 ? static_cast<double>(usage.offCpuNs) / static_cast<double>(span) : 0);
      faults.push_back(static_cast<double>(usage.faults));
      switches.push_back(static_cast<double>(usage.involuntarySwitches));
    });
    // Each median is taken on its own, so the median share need not equal the ratio of the median
    // times.
    out[p] = {phase.key,
              phase.label,
              {*median(cpu), *median(off), *median(share), *median(faults), *median(switches)}};
  }
  return out;
}

}  // namespace suite
