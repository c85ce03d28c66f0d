// The bench result as Google Benchmark's JSON.
#pragma once

#include <iosfwd>

#include <nlohmann/json.hpp>

#include "suite/run/bench.h"
#include "suite/system/machine.h"

namespace suite {

// Google Benchmark's JSON: one benchmark per edition and metric ("ostra-oop/construction"), its
// repetitions as "iteration" runs and the mean, median and standard deviation as aggregates, so that
// Google Benchmark's compare.py compares two exports.
nlohmann::json gbenchJson(const BenchResult& result, const MachineContext& context);

// The same as the text dumpJson(gbenchJson(...), 2) and a line feed, written entry by entry: the runs of a
// long bench make hundreds of thousands of them, which are never held at once.
void writeGbenchJson(const BenchResult& result, const MachineContext& context, std::ostream& out);

}  // namespace suite
