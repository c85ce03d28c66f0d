// The ratios of a bench as a forest plot, under the phase chart in the HTML report and the --chart file.
#pragma once

#include <optional>

#include "suite/export/svg.h"
#include "suite/run/bench.h"

namespace suite {

// Every ratio of the bench's pairs with its interval as a row, grouped by pair, on a logarithmic axis
// around 1: half as fast lies as far from it as twice as fast. Each pair in a colour of its own, apart
// from the rows'; beside each row its figures and p. Nothing for a bench without pairs.
std::optional<svg::Picture> ratioPlot(const BenchResult& result);

}  // namespace suite
