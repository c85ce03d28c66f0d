// The bench result as the runner's own JSON.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "suite/analysis/comparison.h"
#include "suite/run/bench.h"
#include "suite/system/machine.h"

namespace suite {

// The runner's own JSON, described by vantrel-bench.schema.json beside this file: the bench's saved fields
// (saved_bench.h) and the summaries made from them. Its "results" are shaped as hyperfine writes them
// (command, mean, stddev, median, min, max, times, in seconds of wall time), so that hyperfine's scripts
// read it; each result adds the edition's phases. With a baseline, its comparison under "comparison"
// (comparison_json.h).
nlohmann::json benchJson(const BenchResult& result, const MachineContext& context,
                         const Comparison* comparison = nullptr);

}  // namespace suite
