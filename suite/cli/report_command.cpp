#include "suite/cli/report_command.h"

#include <iostream>
#include <optional>
#include <ostream>

#include <CLI/CLI.hpp>

#include "suite/cli/bench_outputs.h"
#include "suite/cli/command_line.h"
#include "suite/cli/usage.h"
#include "suite/export/saved_bench.h"

namespace suite {

CLI::App* addReportCommand(CLI::App& app, ReportOptions& options) {
  auto* command = app.add_subcommand(
      "report",
      "Print the summary of a saved bench (an --export-json file) and write any export of it again");
  command->footer(
      "Nothing runs: the outputs are made from the saved runs by the same code as vantrel bench's.\n"
      "RUN.json may be - for standard input. An export named - goes to standard output, and the summary\n"
      "then to standard error.\n"
      "Exit status: 0 when every export was written, 1 when one was not, 2 for bad input.");
  command
      ->add_option("RUN.json", options.saved,
                   "The bench, as vantrel bench --export-json wrote it (- for standard input)")
      ->required()
      ->check(notAnOption());
  // The options hold on to each path: the list must not grow after it.
  options.exports.reserve(benchExports().size());
  for (const auto& format : benchExports()) {
    auto& [option, path] = options.exports.emplace_back(std::string(format.option), "");
    command->add_option(option, path, std::string(format.help))->type_name("FILE")->check(notAnOption());
  }
  return command;
}

int reportCommand(const ReportOptions& options, std::ostream& out, std::ostream& err) {
  // Checked before the file is read, as a FIFO is read only once.
  ExportTargets exports(options.exports, {{"RUN.json", options.saved}});
  const auto saved = take(readSavedBenchFile(options.saved, std::cin));
  // With an export on standard output, the summary must not mix with it.
  std::ostream& summary = exports.toStandardOutput() ? err : out;
  printBenchSummary(saved.result, {}, summary);
  const std::optional<Comparison> comparison;
  writeBenchExports({saved.result, saved.context, comparison}, exports, out, err);
  return exports.allWritten() ? 0 : kExitFailure;
}

}  // namespace suite
