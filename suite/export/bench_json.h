// The bench result in the formats that existing tools read.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "suite/run/bench.h"
#include "suite/system/machine.h"
#include "suite/analysis/ratios.h"

namespace suite {

// The runner's own JSON, described by vantrel-bench.schema.json beside this file. Its "results" are shaped
// as hyperfine writes them (command, mean, stddev, median, min, max, times, in seconds of wall time), so
// that hyperfine's scripts read it; each result adds the edition's phases.
nlohmann::json benchJson(const BenchResult& result, const MachineContext& context);

// Google Benchmark's JSON: one benchmark per edition and metric ("ostra-oop/construction"), its
// repetitions as "iteration" runs and the mean, median and standard deviation as aggregates, so that
// Google Benchmark's compare.py compares two exports.
nlohmann::json gbenchJson(const BenchResult& result, const MachineContext& context);

// One row per run, warm-ups included, with its cause when it failed.
std::string benchCsv(const BenchResult& result);

// Wall times in hyperfine's columns, then the phases' medians and the ratios.
std::string benchMarkdown(const BenchResult& result);

// "ostra-oop / ostra-plain" and what it compares.
std::string ratioLabel(const BenchResult& result, const RatioPair& pair);

}  // namespace suite
