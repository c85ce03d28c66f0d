// The bench result as people read it on a terminal.
#pragma once

#include <string>

#include "suite/run/bench.h"

namespace suite {

// Per edition and metric the median with its interval, how far that reaches, the MAD and the outliers,
// wide intervals marked; then the ratios with their intervals and p-values; then every failed run with its
// cause.
std::string benchSummary(const BenchResult& result);

}  // namespace suite
