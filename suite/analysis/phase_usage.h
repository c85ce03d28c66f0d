// What each edition's process spent in its phases over its measured runs, from the trace's counters: the
// CPU time, the time off the processor, the page faults and the involuntary switches of each phase.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "suite/run/bench.h"

namespace suite {

struct UsageMedians {
  double cpuMillis = 0;
  double offCpuMillis = 0;
  double offCpuShare = 0;  // of the phase's time
  double faults = 0;
  double involuntarySwitches = 0;
};

struct PhaseUsageSummary {
  std::string_view key;    // "construction", as the exports name the phase
  std::string_view label;  // "Construction"
  UsageMedians medians;    // over the measured runs that carry the counters
};

// Total, construction, destruction and find, each the median over the measured successful runs of one
// edition; none when none of them carries the counters (a twin that writes no trace).
std::optional<std::array<PhaseUsageSummary, 4>> phaseUsage(const BenchResult& result, std::size_t row);

// The measured runs of one edition that carry the counters.
std::size_t countedRuns(const BenchResult& result, std::size_t row);

}  // namespace suite
