// The bench result as a grouped bar chart, written directly as SVG.
#pragma once

#include <string>

#include "suite/run/bench.h"

namespace suite {

// One group per phase (and the wall time), one bar per edition at its median with a whisker from min to
// max and the median written above it, "no data" for an edition without a successful run, a labelled time
// axis and a legend; below, when editions are compared, a panel of the ratios with their intervals.
std::string barChartSvg(const BenchResult& result);

}  // namespace suite
