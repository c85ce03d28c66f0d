// The scaling figures as people read them on a terminal.
#pragma once

#include <string>

#include "suite/scale/scale.h"

namespace suite {

// The table of nanoseconds and bytes per entry, and the failures.
std::string scaleSummary(const ScaleResult& result);

}  // namespace suite
