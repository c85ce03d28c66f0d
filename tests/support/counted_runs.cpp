/*
 * Makes a bench of one row whose runs carry the given instruction counts, followed by two runs
 * that an evaluation has to leave out.
 */
#include "tests/support/counted_runs.h"

#include <cstddef>

#include "suite/editions/editions.h"

namespace suite::testing {

BenchResult counted(const std::vector<std::optional<InstructionCounts>>& counts) {
  BenchResult result;
  Edition edition{
      .name = "ostra-oop", .family = "ostra", .design = "oop", .format = ReportFormat::MinutesSeconds};
  edition.benchEntries = 1000;
  result.settings.rows = {benchRow(edition)};
  result.settings.runs = counts.size();
  for (std::size_t i = 0; i < counts.size(); ++i) {
    RunRecord run;
    run.round = i;
    // An empty entry stays empty: the run keeps its round and its place but has no counts.
    run.instructions = counts[i];
    result.runs.push_back(run);
  }
  // A warm-up and a failed run count for nothing.
  RunRecord warmup;
  warmup.warmup = true;
  // It has counts, so only the warmup flag can keep it out.
  warmup.instructions = InstructionCounts{1, 1, 1};
  result.runs.push_back(warmup);
  RunRecord failed;
  failed.error = "crashed";
  failed.instructions = InstructionCounts{1, 1, 1};
  result.runs.push_back(failed);
  return result;
}

}  // namespace suite::testing
