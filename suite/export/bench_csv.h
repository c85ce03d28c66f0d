// The bench result as CSV, one row per run.
#pragma once

#include <string>

#include "suite/run/bench.h"

namespace suite {

// `text` as one CSV field: quoted, its quotes doubled, when it holds a comma, a quote or a line break.
std::string csvField(const std::string& text);

// One row per run, warm-ups included, with its cause when it failed.
std::string benchCsv(const BenchResult& result);

}  // namespace suite
