// The bench result as Markdown tables.
#pragma once

#include <string>
#include <vector>

#include "suite/run/bench.h"

namespace suite {

// Wall times in hyperfine's columns, then the phases' medians, the ratios and `warnings` as a list.
std::string benchMarkdown(const BenchResult& result, const std::vector<std::string>& warnings = {});

}  // namespace suite
