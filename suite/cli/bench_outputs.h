// What a bench shows once its runs are done, made the same way by `vantrel bench` after its runs and by
// `vantrel report` from a saved bench, so that the two cannot differ.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "suite/cli/export_targets.h"
#include "suite/export/bench_exports.h"
#include "suite/run/bench.h"

namespace suite {

// The summary and what the runs warn of, with the instruction table when the bench counted instructions.
void printBenchSummary(const BenchResult& result, const std::vector<std::string>& warnings,
                       std::ostream& summary);

// Every export that `exports` was asked for, in the order of benchExports().
void writeBenchExports(const ExportInput& input, ExportTargets& exports, std::ostream& out,
                       std::ostream& err);

}  // namespace suite
