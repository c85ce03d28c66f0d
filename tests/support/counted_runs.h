// A bench whose runs ran under callgrind, for the tests of the instruction counts.
#pragma once

#include <optional>
#include <vector>

#include "suite/run/bench.h"
#include "suite/run/callgrind.h"

namespace suite::testing {

// One row of 1000 entries a press; each run's counts, or none for a run that was not counted. A warm-up
// and a failed run, both counted, follow them.
BenchResult counted(const std::vector<std::optional<InstructionCounts>>& counts);

}  // namespace suite::testing
