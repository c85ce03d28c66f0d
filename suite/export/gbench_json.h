// The bench result as Google Benchmark's JSON.
#pragma once

#include <nlohmann/json.hpp>

#include "suite/run/bench.h"
#include "suite/system/machine.h"

namespace suite {

// Google Benchmark's JSON: one benchmark per edition and metric ("ostra-oop/construction"), its
// repetitions as "iteration" runs and the mean, median and standard deviation as aggregates, so that
// Google Benchmark's compare.py compares two exports.
nlohmann::json gbenchJson(const BenchResult& result, const MachineContext& context);

}  // namespace suite
