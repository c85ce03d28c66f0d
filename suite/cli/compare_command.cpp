/*
 * Compares two bench exports and answers with a text, an optional JSON file and an exit status.
 * The options and paths are checked first, then both records are read and tested for being
 * comparable, and after that the comparison is made once and used for the text, the export and the
 * status. The status is settled last, in a fixed order: nothing to compare, a failed export, a
 * regression, then missing rows.
 */
#include "suite/cli/compare_command.h"

#include <iostream>
#include <ostream>

#include <CLI/CLI.hpp>

#include "suite/cli/command_line.h"
#include "suite/cli/export_targets.h"
#include "suite/cli/terminal_feedback.h"
#include "suite/cli/usage.h"
#include "suite/export/comparison_json.h"
#include "suite/output/comparison_text.h"

namespace suite {

namespace {

const char* const kCompareFooter =
    "OLD or NEW may be - for standard input; an export named - goes to standard output, and the\n"
    "comparison then to standard error.\n"
    "Exit status: 0; 2 for bad input or when nothing could be compared (no row matched, or every\n"
    "matched row has no data), and with --fail-on-missing when a row of OLD was not compared; with\n"
    "--fail-on-regression, 3 when a gated figure regressed.";

// Keeps the order of the rows and any repeated name, and gives an empty list for a record without
// rows.
std::vector<std::string> rowNames(const ExportedBench& record) {
  std::vector<std::string> names;
  for (const auto& row : record.rows) {
    names.push_back(row.command);
  }
  return names;
}

}  // namespace

CLI::App* addCompareCommand(CLI::App& app, CompareOptions& options) {
  auto* command = app.add_subcommand(
      "compare", "The changes from one --export-json file to another, with their verdicts");
  command->footer(kCompareFooter);
  command->add_option("OLD", options.before, "The earlier export (- for standard input)")
      ->required()
      ->check(aFileName());
  command->add_option("NEW", options.after, "The later export (- for standard input)")
      ->required()
      ->check(aFileName());
  addVerdictOptions(*command, options.verdicts);
  command
      ->add_option("--export-json", options.json,
                   "Write the comparison as JSON (vantrel-compare.schema.json); - for standard output")
      ->type_name("FILE")
      ->check(aFileName());
  return command;
}

int compareCommand(const CompareOptions& options, std::ostream& out, std::ostream& err) {
  const auto settings = options.verdicts.settings();
  // Standard input can be read through only once, so the second record would find it already used
  // up.
  if (options.before == "-" && options.after == "-") {
    throw UsageError{"compare: only one of OLD and NEW can be - (standard input)"};
  }
  // Checked before either file is read, as a FIFO is read only once.
  ExportTargets exports({{"--export-json", options.json}}, {{"OLD", options.before}, {"NEW", options.after}});
  const auto before = requireExportedBench(options.before, std::cin);
  const auto after = requireExportedBench(options.after, std::cin);
  // An empty text means the two records can be compared; otherwise it is the message to show.
  if (const auto fault =
          comparisonFault(before, after.name, rowNames(after), after.countsInstructions, settings);
      !fault.empty()) {
    throw UsageError{fault};
  }
  // With --export-json - the JSON has standard output to itself, so that it can be piped on
  // without the table mixed in.
  std::ostream& text = exports.toStandardOutput() ? err : out;
  const auto comparison = compare(before, after, settings);
  text << comparisonText(comparison, before, after, settings);
  // Written before the status is settled, so that the file is there even when nothing could be
  // compared or a figure regressed.
  exports.write(
      "--export-json", [&](std::ostream& file) { file << comparisonExport(comparison).dump(2) << "\n"; }, out,
      err);
  if (const auto nothing = comparison.nothingToCompare(); !nothing.empty()) {
    tell(nothing, err);
    return kExitUsage;
  }
  // Asked before the export's outcome is looked at, so that rows left out are told even when the
  // write failed. Its result is only the fallback status: with a regression under
  // --fail-on-regression as well, kExitRegression wins.
  const int missing = tellNotCompared(comparison, options.verdicts, err);
  if (!exports.allWritten()) {
    return kExitFailure;
  }
  // A regression found is told before a row that could not be looked at.
  return options.verdicts.failOnRegression && comparison.anyRegression() ? kExitRegression : missing;
}

}  // namespace suite
