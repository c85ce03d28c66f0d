// The scaling study as an SVG chart: cost per entry against the budget, and memory per entry.
#pragma once

#include <string>

#include "suite/scale/scale.h"

namespace suite {

// Left: nanoseconds per entry against the budget, both axes logarithmic, one line per edition (colour)
// and phase (dash and marker). Right: bytes per entry against the budget. A legend of both.
std::string scaleChartSvg(const ScaleResult& result);

}  // namespace suite
