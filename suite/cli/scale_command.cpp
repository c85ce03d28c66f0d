/*
 * Measures the cost per entry of chosen editions by running their microbenchmark programs, then
 * prints a summary and writes the JSON and SVG exports. The command first turns its options into
 * settings, refusing bad input before any benchmark process starts, then notes the state of the
 * machine and runs the study under an interrupt scope. An interrupted study yields neither summary
 * nor export. The exit status comes from the signal if there was one, else from failed benchmarks
 * and unwritten exports.
 */
#include "suite/cli/scale_command.h"

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <utility>

#include <CLI/CLI.hpp>

#include "suite/cli/command_line.h"
#include "suite/cli/export_targets.h"
#include "suite/cli/terminal_feedback.h"
#include "suite/scale/scale.h"
#include "suite/scale/scale_chart.h"
#include "suite/scale/scale_json.h"
#include "suite/scale/scale_summary.h"
#include "suite/system/interrupt.h"
#include "suite/util/json_text.h"

namespace suite {

namespace {

// Bounds of --min-time in seconds: from a millisecond to a day (24 * 3600 = 86400).
constexpr double kShortestMinTime = 0.001;
constexpr double kLongestMinTime = 86400;
constexpr std::uint64_t kMostRepetitions = 1000;

}  // namespace

// The options are bound by reference, so `options` must outlive the parsing. EDITION has no check
// here: the names are resolved in scaleCommand, once the edition files have been read.
CLI::App* addScaleCommand(CLI::App& app, ScaleOptions& options) {
  auto* command = app.add_subcommand(
      "scale", "Cost per entry of construction, a missed search and destruction against the tree's budget");
  command->add_option("EDITION", options.editions, "Editions to measure (default: all)");
  addEditionFileOption(
      *command, options.editionFiles,
      "Also measure the edition this file describes (repeatable), after the editions named, from its "
      "microbenchmark program (the file's microbenchmark key, or EDITION-bench in --bench-dir)");
  command
      ->add_option("--bench-dir", options.benchDir,
                   "Folder of the EDITION-bench programs of the editions whose files name no microbenchmark "
                   "(default: bench/ in the twins' folder)")
      ->type_name("DIR")
      ->check(aFileName());
  // The range is checked as a number, but the option stays text, so an empty string can mean that
  // no time was given.
  realNumber(command
                 ->add_option("--min-time", options.minTime,
                              "Seconds each benchmark runs at least (Google Benchmark's own default if not "
                              "given)")
                 ->type_name("S"),
             kShortestMinTime, kLongestMinTime, "seconds");
  wholeNumber(command
                  ->add_option("--repetitions", options.repetitions,
                               "Repeat each benchmark in its process so often and take the median (steadier "
                               "on a busy machine)")
                  ->type_name("N")
                  ->capture_default_str(),
              1, kMostRepetitions);
  addTimeoutOption(*command, options.timeout, "Seconds one benchmark process may take");
  command->add_flag("--quiet,-q", options.quiet, "No progress on standard error");
  command->add_option("--export-json", options.json, "Write the figures as JSON")
      ->type_name("FILE")
      ->check(aFileName());
  command
      ->add_option("--chart", options.chart,
                   "Write the lines of cost and memory per entry against the budget as SVG")
      ->type_name("FILE")
      ->check(aFileName());
  return command;
}

// Settings are built in order: editions, programs, limits, export targets. Whatever can be refused
// is refused by then, because the study itself may take long.
int scaleCommand(const ScaleOptions& options, const std::filesystem::path& twinDir, std::ostream& out,
                 std::ostream& err) {
  ScaleSettings settings;
  // Depends on EDITION alone: --edition-file without any name adds its editions to the installed
  // ones and does not replace them.
  if (options.editions.empty()) {
    // Only the installed editions have microbenchmarks.
    std::ranges::copy_if(editions(), std::back_inserter(settings.editions),
                         [](const Edition& edition) { return !edition.added; });
  }
  auto added = addedEditions(options.editionFiles);
  for (const auto& name : options.editions) {
    const auto edition = requireEdition(name, added);
    // Compared by the resolved edition's name, so an edition named twice is measured once, at the
    // place where it was first named.
    if (std::ranges::find(settings.editions, edition.name, &Edition::name) == settings.editions.end()) {
      settings.editions.push_back(edition);
    }
  }
  // The editions are moved out, so `added` must not be used after this loop.
  for (auto& edition : added) {
    settings.editions.push_back(std::move(edition));
  }
  settings.twinDir = twinDir;
  settings.benchDir = options.benchDir.empty() ? twinDir / "bench" : std::filesystem::path(options.benchDir);
  // Only a folder the user gave is checked here, not the default one. With the error_code, a path
  // that cannot be examined counts as no folder instead of throwing.
  std::error_code error;
  if (!options.benchDir.empty() && !std::filesystem::is_directory(settings.benchDir, error)) {
    throw UsageError{"--bench-dir: " + options.benchDir + " is not a folder"};
  }
  // The installed editions' programs are installed with them; an added edition's, and one an edition file
  // names, is looked for before the first of the many processes rather than failing at each of its own.
  for (const auto& edition : settings.editions) {
    // The hint about --bench-dir is left out when the file names its program, since that folder is
    // for editions whose files name none.
    const bool named = !edition.microbenchmark.empty();
    const auto fault = edition.added || named ? programFault(microbenchmarkProgram(settings, edition)) : "";
    if (!fault.empty()) {
      throw UsageError{edition.source.string() + ": microbenchmark: " + fault +
                       (named ? "" : " (give its folder with --bench-dir)")};
    }
  }
  settings.timeout = timeoutOf(options.timeout);
  settings.minTime = options.minTime;
  settings.repetitions = options.repetitions;

  // Made before the study starts, with the edition files passed along as its inputs.
  ExportTargets exports({{"--export-json", options.json}, {"--chart", options.chart}},
                        editionFileInputs(settings.editions));
  // With an export on standard output, the summary must not mix with it.
  std::ostream& summary = exports.toStandardOutput() ? err : out;

  auto context = machineContext();
  // Sampled before the first benchmark process, so the study's own load is not taken for a busy
  // machine.
  const auto busyBefore = busyOver(kBusyWindow);
  context.warnings = machineWarnings(context, busyBefore);
  warnAboutMachine(context, options.quiet, err);
  const auto bar = progressBar(options.quiet, err, 1, 0);
  // A signal ends the process under way with its group, and the study, as it ends a bench.
  InterruptScope interrupts;
  // `bar` is null when progress is off, so the callback must test it each time.
  const auto result = runScale(settings, [&](std::size_t done, std::size_t total, const std::string& what) {
    if (bar) {
      bar->update({done, total, what, 0, false});
    }
  });
  // A signal still pending is taken first, so that interruptSignal() also tells one that came at
  // the very end of the study. Returning here keeps partial figures out of the summary and the
  // exports.
  takePendingInterrupt();
  if (const int signal = interruptSignal(); signal != 0) {
    return interruptedStatus(signal, "; no export was written", err);
  }

  summary << scaleSummary(result);
  exports.write(
      "--export-json", [&](std::ostream& file) { file << dumpJson(scaleJson(result, context), 2) << "\n"; },
      out, err);
  exports.write(
      "--chart", [&](std::ostream& file) { file << scaleChartSvg(result); }, out, err);
  // Asked again for a signal that came during the writing. Its status goes before that of a failed
  // benchmark or export.
  takePendingInterrupt();
  if (const int signal = interruptSignal(); signal != 0) {
    return interruptedStatus(signal, " while the exports were written; each was finished first", err);
  }
  // The || binds tighter than the ?:, so either a failed benchmark or an unwritten export gives
  // kExitFailure.
  return result.anyFailed() || !exports.allWritten() ? kExitFailure : 0;
}

}  // namespace suite
