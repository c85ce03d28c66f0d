// A comparison of two benches as people read it on a terminal.
#pragma once

#include <string>

#include "suite/analysis/comparison.h"

namespace suite {

// The comparison as people read it on a terminal.
std::string comparisonText(const Comparison& comparison, const ExportedBench& before,
                           const ExportedBench& after, const CompareSettings& settings);

}  // namespace suite
