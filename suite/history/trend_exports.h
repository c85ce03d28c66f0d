// The trends of a history for other programs: `vantrel history --export-json` and `--export-csv`, the same
// figures that its table and its trend page show.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "suite/history/history_trends.h"

namespace suite {

// {"history", "machine", "benches", "notes", "trends": [{"edition", "metric", "unit", "benches": [...],
// "steps": [...]}]}, with its schema version.
nlohmann::json trendsJson(const Trends& trends);

// One line per edition, metric and bench, under the header
// edition,metric,unit,bench,label,date,runs,median,low,high,change,step_p; step_p is the p-value of a
// step whose new level begins at that bench, empty elsewhere.
std::string trendsCsv(const Trends& trends);

}  // namespace suite
