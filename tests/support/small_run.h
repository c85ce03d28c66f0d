// A small bench of the two Ostra editions and the machine it ran on, for the tests of the exports.
#pragma once

#include "suite/run/bench.h"
#include "suite/system/machine.h"

namespace suite::testing {

// Two rounds of two editions after one warm-up; ostra-plain's second run failed.
BenchResult smallRun();

MachineContext someMachine();

}  // namespace suite::testing
