// A comparison of two benches as JSON: `compare --export-json`'s file, and the "comparison" of a bench
// export made with --baseline. Described by vantrel-compare.schema.json beside this file.
#pragma once

#include <nlohmann/json.hpp>

#include "suite/analysis/comparison.h"

namespace suite {

// The comparison: both files, the settings, every change with its verdict, and the gate's outcome.
nlohmann::json comparisonJson(const Comparison& comparison);

// The same as a file of its own, with its schema version.
nlohmann::json comparisonExport(const Comparison& comparison);

}  // namespace suite
