// The bench result as a grouped bar chart, written directly as SVG.
#pragma once

#include <string>

#include "suite/bench.h"

namespace suite {

// One group per phase (and the wall time), one bar per edition at its median, a whisker from min to max,
// a labelled time axis, a legend and the median ratios of the totals.
std::string barChartSvg(const BenchResult& result);

}  // namespace suite
