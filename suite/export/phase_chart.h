// The phases of a bench side by side: the picture the HTML report leads with and the --chart file begins
// with.
#pragma once

#include "suite/export/svg.h"
#include "suite/run/bench.h"

namespace suite {

// Per compared metric a group of bars, one per row at its median with its interval as a whisker and the
// median written above it, "no data" for a row without a successful run; a time axis and a legend of the
// rows.
svg::Picture phaseChart(const BenchResult& result);

}  // namespace suite
