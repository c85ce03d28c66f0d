// The bench result as Markdown tables.
#pragma once

#include <string>

#include "suite/run/bench.h"

namespace suite {

// Wall times in hyperfine's columns, then the phases' medians and the ratios.
std::string benchMarkdown(const BenchResult& result);

}  // namespace suite
