/*
 * Puts a finished bench into words and files: the summary, its warnings and any instruction table
 * go to one stream, and each export goes through ExportTargets.
 */
#include "suite/cli/bench_outputs.h"

#include <ostream>
#include <string>

#include "suite/output/instruction_table.h"
#include "suite/output/summary_text.h"

namespace suite {

void printBenchSummary(const BenchResult& result, const std::vector<std::string>& warnings,
                       std::ostream& summary) {
  summary << benchSummary(result);
  // The blank line sets the warnings apart, so it is left out when there are none.
  if (!warnings.empty()) {
    summary << "\n";
  }
  for (const auto& warning : warnings) {
    summary << "warning: " << warning << "\n";
  }
  if (result.settings.countsInstructions()) {
    summary << instructionSummary(result);
  }
}

void writeBenchExports(const ExportInput& input, ExportTargets& exports, std::ostream& out,
                       std::ostream& err) {
  for (const auto& format : benchExports()) {
    // The writer captures locals by reference, so it must not be kept beyond this call.
    exports.write(
        std::string(format.option), [&](std::ostream& file) { format.write(input, file); }, out, err);
  }
}

}  // namespace suite
