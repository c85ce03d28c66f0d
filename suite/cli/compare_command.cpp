#include "suite/cli/compare_command.h"

#include <ostream>

#include <CLI/CLI.hpp>

#include "suite/cli/command_line.h"
#include "suite/output/comparison_text.h"

namespace suite {

namespace {

const char* const kCompareFooter =
    "Exit status: 0, or 1 with --fail-on-regression when a metric regressed; 2 for bad input.";

}  // namespace

CLI::App* addCompareCommand(CLI::App& app, CompareOptions& options) {
  auto* command = app.add_subcommand(
      "compare", "The changes from one --export-json file to another, with their verdicts");
  command->footer(kCompareFooter);
  command->add_option("OLD", options.before, "The earlier export")->required();
  command->add_option("NEW", options.after, "The later export")->required();
  addVerdictOptions(*command, options.verdicts);
  return command;
}

int compareCommand(const CompareOptions& options, std::ostream& out) {
  const auto settings = options.verdicts.settings();
  const auto before = requireExportedBench(options.before);
  const auto after = requireExportedBench(options.after);
  const auto comparison = compare(before, after, settings);
  out << comparisonText(comparison, before, after, settings);
  return options.verdicts.failOnRegression && comparison.anyRegression() ? kExitFailure : 0;
}

}  // namespace suite
