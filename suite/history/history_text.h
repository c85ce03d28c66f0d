// The trends of a history as people read them on a terminal: a table per row and metric, and its steps.
#pragma once

#include <string>

#include "suite/history/history_trends.h"

namespace suite {

std::string trendsText(const Trends& trends);

// "Step at bench 5, \"v5\" (2026-03-05T10:00:00+01:00): 1210.0 → 2420.0 ms (+100.0%), p <0.001".
std::string stepText(const Trend& trend, const HistoryStep& step);

}  // namespace suite
