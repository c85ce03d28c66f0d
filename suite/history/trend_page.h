// The trends of a history as one self-contained HTML page (`vantrel history --export-html`): a chart per
// row and metric of each bench's median with its interval, in the order recorded, the steps marked at
// the bench where each begins.
#pragma once

#include <string>

#include "suite/export/svg.h"
#include "suite/history/history_trends.h"

namespace suite {

// The medians as points joined by a line, each interval a whisker; the level between steps as a line
// across, each step a dashed line before its bench with its size and p; the benches' labels below.
svg::Picture trendChart(const Trend& trend, std::size_t colourIndex);

// The page: its notes, then per row its charts side by side, and under each the steps found.
std::string trendPage(const Trends& trends);

}  // namespace suite
