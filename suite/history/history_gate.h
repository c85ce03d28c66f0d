// A new bench against the recent history of its machine: for each row and figure, its median against the
// medians of the last benches recorded, with the verdicts of a comparison, so that `bench
// --baseline-history` gates as `--baseline` does.
//
// Each recorded bench counts once, by its median: benches on one machine differ by more than their runs
// within show (the machine's state, its other work, the build's layout), and pooling their runs would
// take that for a change. The change is the new median over the geometric mean of the recorded ones, and
// its interval and p-value come from Student's t of the logarithms of the medians: the new one against
// their mean, with their spread (no less than one unit of a figure recorded in whole units, over its
// median) scaled by sqrt(1 + 1/N) for the new bench's own.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "suite/analysis/comparison.h"
#include "suite/history/history.h"
#include "suite/run/bench.h"
#include "suite/system/machine.h"

namespace suite {

// The change of the runs `now` against `recorded`, the runs of each recorded bench (those without runs
// left out), judged under `settings`: before and after, the change, its interval, p and verdict. With
// fewer than two recorded benches no spread is known: no interval, no p, and the verdict "no change".
Change historyChange(std::span<const std::vector<double>> recorded, std::span<const double> now,
                     const CompareSettings& settings);

// The benches of `history` that the new bench is compared with: the last `count` of its machine that
// counted instructions as it does, each row's by itself (a row is compared with the last `count` benches
// that have it, under its --match partner's name).
struct HistoryBaseline {
  std::vector<RecordedBench> benches;  // those that any row takes, in the order recorded
  ExportedBench rows;                  // their rows' names, for the checks comparisonFault makes
  std::size_t count = 0;
  std::string machine;
  std::string name;  // "the history's last 10 benches of HOST"
};
HistoryBaseline historyBaseline(std::vector<RecordedBench> history, std::size_t count,
                                const std::string& machine, bool countsInstructions);

// Each row of `result` and every figure it shares with the baseline, as compare() makes them.
Comparison compareWithHistory(const HistoryBaseline& baseline, const BenchResult& result,
                              const MachineContext& context, const CompareSettings& settings);

}  // namespace suite
