// The bench as one SVG document (--chart): the phase chart, and below it the ratio plot when rows are
// compared, as the HTML report shows them.
#pragma once

#include <string>

#include "suite/run/bench.h"

namespace suite {

std::string barChartSvg(const BenchResult& result);

}  // namespace suite
