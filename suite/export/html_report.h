// The bench as one self-contained HTML page: no script, style sheet, font or image from elsewhere.
#pragma once

#include <optional>
#include <string>

#include "suite/analysis/comparison.h"
#include "suite/run/bench.h"
#include "suite/system/machine.h"

namespace suite {

// The machine and its warnings, the summary with intervals, the ratios, every run of each edition and
// metric as a strip of points, the runs in the order they ran (to see drift) and, given a baseline
// comparison, the changes.
std::string htmlReport(const BenchResult& result, const MachineContext& context,
                       const std::optional<Comparison>& comparison);

}  // namespace suite
