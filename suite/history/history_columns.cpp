/*
 * Cleans text for storage and derives the tables' column lists by running the field lists over
 * empty records, so the SQL built from them follows the fields without a second list.
 */
#include "suite/history/history_columns.h"

#include "suite/export/bench_fields.h"
#include "suite/util/latin1.h"

namespace suite {

namespace {

// U+FFFD, for a NUL character.
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

}  // namespace

std::string storedText(std::string_view text) {
  std::string out = validUtf8(text);
  // The search resumes at the replacement, which holds no NUL: "a", NUL, "b" grows from 3 bytes to
  // 5.
  for (auto at = out.find('\0'); at != std::string::npos; at = out.find('\0', at)) {
    out.replace(at, 1, kReplacement);
  }
  return out;
}

// Only the columns are used, not the default values bound beside them. The own names' order
// matters: inserts bind their leading values by it.
std::vector<TableColumns> historyColumns() {
  const BenchResult result{};
  const MachineContext context{};
  const BenchRow row{};
  const RunRecord run{};
  const InstructionCounts counts{};
  ColumnWriter bench;
  fields::contextFields(bench, result, context);
  ColumnWriter rows;
  fields::rowFields(rows, row, result.settings);
  ColumnWriter runs;
  fields::runFields(runs, run, result.settings, fields::RowName(result.settings));
  PhaseWriter phases;
  fields::phaseFields(phases, run);
  ColumnWriter instructions;
  fields::instructionFields(instructions, counts);
  return {
      {"benches", {"id", "label", "date_utc"}, bench.columns},
      {"bench_rows", {"bench_id", "position"}, rows.columns},
      {"runs", {"id", "bench_id"}, runs.columns},
      {"run_phases", {"run_id", "phase"}, phases.columns},
      {"run_instructions", {"run_id"}, instructions.columns},
  };
}

}  // namespace suite
