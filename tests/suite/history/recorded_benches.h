// Benches for the history's tests: every field of a bench, its rows and its runs set to a value of its
// own, and the comparison of a bench read back with the one recorded.
#pragma once

#include <cstddef>
#include <string>

#include "suite/history/history.h"
#include "suite/run/bench.h"
#include "suite/system/machine.h"

namespace suite::testing {

// Two rows (an installed edition, and an added one under another allocator) over `rounds` measured
// rounds after a warm-up; the first row's runs are counted; from two rounds on, one run failed and
// another exited non-zero.
BenchResult everyFigure(std::size_t rounds = 3);

// A machine with every field set, dated `date`.
MachineContext everyField(std::string date = "2026-03-29T02:30:00+02:00", std::string host = "bench-host");

// Compares every field of `read` with what was recorded, each difference a failure of its own; the
// saved fields of both as an export holds them, and the whole export, must be equal too.
void expectRecorded(const RecordedBench& read, const BenchResult& result, const MachineContext& context,
                    const std::string& label);

}  // namespace suite::testing
