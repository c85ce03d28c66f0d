// The bench result as CSV, one row per run.
#pragma once

#include <string>

#include "suite/run/bench.h"

namespace suite {

// One row per run, warm-ups included, with its cause when it failed.
std::string benchCsv(const BenchResult& result);

}  // namespace suite
