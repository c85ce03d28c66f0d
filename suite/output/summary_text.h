// The bench result as people read it on a terminal.
#pragma once

#include <string>

#include "suite/run/bench.h"

namespace suite {

// Per edition and metric the median, min, max and spread, wide spreads marked; then the ratios; then
// every failed run with its cause.
std::string benchSummary(const BenchResult& result);

// "ostra-oop run 2" or "ostra-oop warm-up 1".
std::string runName(const BenchSettings& settings, const RunRecord& run);

}  // namespace suite
