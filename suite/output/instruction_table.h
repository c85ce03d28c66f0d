// The instruction counts of a bench under callgrind as a table: per phase and per entry made, and how
// well the runs agree.
#pragma once

#include <string>

#include "suite/run/bench.h"

namespace suite {

// Per row and phase: the median instructions per press and per entry, the range per entry and its
// spread, and whether every spread is within kInstructionAgreement.
std::string instructionSummary(const BenchResult& result);

}  // namespace suite
