/*
 * Defines the bench subcommand, from its options to its exit status. addBenchCommand binds the
 * command line to a BenchOptions, benchSettings checks that and resolves it into BenchSettings,
 * and benchCommand runs the bench with them, prints the summary and comparison, writes the exports
 * and records the history. What can be checked beforehand is checked before the first run and
 * thrown as a UsageError, because a bench is long. The flags runsGiven, warmupGiven and
 * minRunsGiven are read here but not set here: they must be filled in between parsing and
 * benchSettings.
 */
#include "suite/cli/bench_command.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <ostream>

#include <CLI/CLI.hpp>

#include "suite/analysis/estimates.h"
#include "suite/analysis/run_warnings.h"
#include "suite/cli/bench_outputs.h"
#include "suite/cli/command_line.h"
#include "suite/cli/export_targets.h"
#include "suite/cli/option_values.h"
#include "suite/cli/terminal_feedback.h"
#include "suite/export/bench_exports.h"
#include "suite/export/saved_bench.h"
#include "suite/output/comparison_text.h"
#include "suite/run/allocator_libraries.h"
#include "suite/run/interference.h"
#include "suite/run/metrics.h"
#include "suite/stats/random.h"
#include "suite/system/interrupt.h"
#include "suite/system/loader_folders.h"
#include "suite/system/processor_times.h"
#include "suite/system/processors.h"
#include "suite/system/program_lookup.h"
#include "suite/util/number_text.h"

namespace suite {

namespace {

// The shared upper limit of --runs, --warmup and --min-runs.
constexpr std::uint64_t kMostRuns = 100000;
// The most measured rounds when a precision is asked for and --runs is not given.
constexpr std::size_t kRunsForPrecision = 100;

// The statuses listed here describe what benchCommand returns and in which cases, so a change to
// its returns needs a change to this text.
const char* const kBenchFooter =
    "Phase times come from each edition's own report. The Ostra report shows minutes, seconds and\n"
    "milliseconds only, so a phase of an hour or more is read without its hours; the Wall time, measured\n"
    "by the runner from the press to the report, always covers the whole run.\n"
    "An export named - goes to standard output, and the summary then to standard error.\n"
    "Exit status: 0 when every run succeeded; 1 when one failed or an export could not be written; 2 for\n"
    "bad input, and with --baseline when nothing could be compared (no row matched, or every matched\n"
    "row has no data), or with --fail-on-missing when a row of it was not compared; 3 with\n"
    "--fail-on-regression when every run succeeded and a gated figure regressed against --baseline or\n"
    "--baseline-history; 128 + the signal when interrupted (the bench is then not recorded); with\n"
    "--record or --baseline-history, 4 for a history of a newer schema, 5 for a damaged file or one that\n"
    "holds no history, 6 when it cannot be opened or reached, 7 when the record failed (the history is\n"
    "then as it was, the exports written).";

// The most repeats of one interfered run: a machine that interferes with every run is told, not outwaited.
constexpr std::uint64_t kMostRepeats = 10;

// Every metric's key, as --target-metric takes it.
std::vector<std::string> metricKeys() {
  std::vector<std::string> keys;
  for (const auto& info : metricInfos()) {
    keys.emplace_back(info.key);
  }
  return keys;
}

// "system, mimalloc, jemalloc".
std::string knownAllocators() {
  std::string names;
  for (const auto& allocator : allocatorInfos()) {
    names += (names.empty() ? "" : ", ") + std::string(allocator.name);
  }
  return names;
}

// One row per edition and allocator, the allocators of an edition side by side; each allocator's library
// found before any run.
void chooseAllocators(const std::vector<std::string>& names, BenchSettings& settings) {
  std::vector<Allocator> allocators;
  for (const auto& name : names) {
    const auto allocator = findAllocator(name);
    if (!allocator) {
      throw UsageError{"unknown allocator \"" + name + "\" (known: " + knownAllocators() + ")"};
    }
    // A repeated name is dropped and the order of first mention kept: "mimalloc,system,mimalloc"
    // gives mimalloc, then system. Otherwise the same row would appear twice under one label.
    if (std::ranges::find(allocators, *allocator) == allocators.end()) {
      allocators.push_back(*allocator);
    }
  }
  // Without --allocator the rows stay as they were built, and no library is looked for.
  if (allocators.empty()) {
    return;
  }
  // Every pair of edition and allocator is checked before any library is located or any row
  // replaced, so a refusal leaves the settings' rows untouched.
  for (const auto& row : settings.rows) {
    for (const auto allocator : allocators) {
      if (const auto fault = allocatorFault(row.edition, allocator); !fault.empty()) {
        throw UsageError{fault};
      }
    }
  }
  // The outcome is a variant: either the located libraries, as its first alternative, or a string
  // that says what is missing.
  auto libraries = locateAllocators(allocators, systemLoaderFolders());
  if (const auto* missing = std::get_if<std::string>(&libraries)) {
    throw UsageError{*missing};
  }
  settings.allocatorLibraries = std::get<0>(std::move(libraries));
  // The new rows are the product of the old rows and the allocators: A and B with system and
  // jemalloc become A+system, A+jemalloc, B+system, B+jemalloc. Row numbers change here, so
  // nothing may hold on to one from before this point.
  std::vector<BenchRow> rows;
  for (const auto& row : settings.rows) {
    for (const auto allocator : allocators) {
      rows.push_back(benchRow(row.edition, allocator));
    }
  }
  settings.rows = std::move(rows);
  settings.allocators = std::move(allocators);
}

// Every run under valgrind's callgrind, which counts the instructions of its phases.
void countWithCallgrind(BenchSettings& settings) {
  // getenv gives null when PATH is unset, which must not reach a string parameter; the usual
  // system folders stand in for it.
  const char* path = std::getenv("PATH");
  const auto valgrind = findProgram("valgrind", path == nullptr ? "/usr/bin:/bin" : path);
  if (!valgrind) {
    throw UsageError{missingValgrindText()};
  }
  // The rows include references and the floor, so one of those without phase functions stops the
  // bench just as an edition does.
  for (const auto& [edition, allocator, name] : settings.rows) {
    if (!edition.phaseFunctions.known()) {
      throw UsageError{"the edition file of " + edition.name +
                       " names no phase functions ([phases]), so its instructions cannot be counted"};
    }
  }
  settings.instructionCounter = *valgrind;
}

// Each row's label, as a baseline's rows are matched with it.
std::vector<std::string> rowLabels(const BenchSettings& settings) {
  std::vector<std::string> labels;
  for (std::size_t e = 0; e < settings.rows.size(); ++e) {
    labels.push_back(settings.label(e));
  }
  return labels;
}

}  // namespace

// The options are bound by reference, so `options` must outlive the parsing and not move before it
// ends. Ranges and spellings of single values are checked while parsing; rules that involve two
// options, or the machine, are left to benchSettings. The handles of --runs, --warmup and
// --min-runs are returned because a value equal to its default does not tell whether the user
// typed it.
BenchCommandLine addBenchCommand(CLI::App& app, BenchOptions& options) {
  auto* command = app.add_subcommand(
      "bench", "Bench the editions (all, or those named) side by side, in rounds of a shuffled order");
  command->footer(kBenchFooter);
  command->add_option("EDITION", options.editions,
                      "Editions to bench (default: all); one named twice runs twice, as two rows");
  auto* runs = wholeNumber(command
                               ->add_option("--runs,-r", options.runs,
                                            "Measured runs per edition; with --target-precision the most "
                                            "(default " +
                                                std::to_string(kRunsForPrecision) + " then)")
                               ->type_name("N")
                               ->capture_default_str(),
                           1, kMostRuns);
  auto* warmup =
      wholeNumber(command->add_option("--warmup,-w", options.warmup, "Unmeasured runs per edition first")
                      ->type_name("N")
                      ->capture_default_str(),
                  0, kMostRuns);
  // Read in percent and kept so in the options; benchSettings turns it into a share.
  realNumber(command
                 ->add_option("--target-precision", options.targetPrecision,
                              "Run until every compared median's " + confidenceText(kConfidence) +
                                  " interval is within +-PCT percent of it")
                 ->type_name("PCT"),
             0.01, 100, "%");
  // Each use of the option takes one argument, split at the commas, so that an edition named right
  // after it is not swallowed as another metric. The membership check is what lets benchSettings
  // look up a key without handling an unknown one.
  command
      ->add_option("--target-metric", options.targetMetrics,
                   "With --target-precision, the metrics it applies to (default: construction, destruction, "
                   "find, total and wall), e.g. construction,find")
      ->type_name("METRIC,...")
      ->allow_extra_args(false)
      ->delimiter(',')
      ->check(CLI::IsMember(metricKeys()).description(""));
  wholeNumber(command
                  ->add_option("--repeat-interfered", options.repeatInterfered,
                               "Run a measured run again, up to N times, while more than " +
                                   percentText(kInterferedShare) +
                                   " of a timed phase was spent off the processor; each run set aside is "
                                   "kept in the exports")
                  ->type_name("N")
                  ->capture_default_str(),
              0, kMostRepeats);
  // The default also counts: with --target-precision, a --runs below it is refused in
  // benchSettings even when --min-runs was not typed.
  auto* minRuns = wholeNumber(
      command->add_option("--min-runs", options.minRuns, "With --target-precision, the fewest runs")
          ->type_name("N")
          ->capture_default_str(),
      1, kMostRuns);
  addTimeoutOption(*command, options.timeout, "Seconds one run may take");
  // The whole 64-bit range is allowed, 0 included, since the option is held in an optional and
  // needs no value to mean "not given".
  wholeNumber(
      command
          ->add_option("--seed", options.seed, "Seed of the order within each round (default: a fresh one)")
          ->type_name("N"),
      0, UINT64_MAX);
  // Only the form of the list is checked here. Whether the runner may use those processors is
  // asked in benchSettings.
  command->add_option("--pin", options.pin, "Run every twin on these processors, e.g. 2 or 2-3,6")
      ->type_name("CPUS")
      ->check(aNumberList());
  command
      ->add_option("--baseline", options.baseline,
                   "Compare with this earlier --export-json file, as vantrel compare does")
      ->type_name("OLD.json")
      ->check(aFileName());
  addVerdictOptions(*command, options.verdicts);
  command->add_flag("--quiet,-q", options.quiet, "No progress or warnings on standard error");
  command->add_flag("--references", options.references,
                    "Also run each edition's reference program (reference-EDITION) and the floor");
  command->add_flag("--floor", options.floor,
                    "Also run the floor (reference-floor): one arena, names inline, index links");
  addEditionFileOption(*command, options.editionFiles,
                       "Also run the edition this file describes (repeatable), after the editions named");
  // The options hold on to each path: the list must not grow after it.
  options.exports.reserve(benchExports().size());
  // The option's name is stored beside its path because writeBenchExports later asks for each
  // target by that name.
  for (const auto& format : benchExports()) {
    auto& [option, path] = options.exports.emplace_back(std::string(format.option), "");
    command->add_option(option, path, std::string(format.help))->type_name("FILE")->check(aFileName());
  }

  // Names are not checked while parsing: chooseAllocators does so, and its message lists the known
  // ones. As with --target-metric, one argument is taken per use, so that edition names may
  // follow.
  command
      ->add_option(
          "--allocator", options.allocators,
          "Run the twins with this allocator (" + knownAllocators() +
              "); given more than once (or a comma-separated list), each edition runs once per allocator, as "
              "rows EDITION+ALLOCATOR")
      ->type_name("NAME")
      ->allow_extra_args(false)
      ->delimiter(',');
  // The one value accepted here is the string that benchSettings compares with, so the two must
  // change together.
  command
      ->add_option("--count", options.count,
                   "Run each twin under valgrind's callgrind and count the instructions of each phase (a "
                   "press takes some 25 times as long; --warmup then defaults to 0)")
      ->type_name("instructions")
      ->check(CLI::IsMember({"instructions"}).description(""));
  addBenchHistoryOptions(*command, options.history);
  return {command, runs, warmup, minRuns};
}

// The order of the steps matters. The rows are completed first, with editions, then references,
// then the floor; the allocators then multiply them; the callgrind and program checks come after,
// so that they see every row that will run. Any bad input leaves by UsageError, and no half-filled
// settings are returned.
BenchSettings benchSettings(const BenchOptions& options, const std::filesystem::path& twinDir) {
  BenchSettings settings;
  // Read before the names are resolved, since a name on the command line is looked up with these
  // editions at hand too.
  const auto added = addedEditions(options.editionFiles);
  for (const auto& name : options.editions) {
    settings.rows.push_back(benchRow(requireEdition(name, added)));
  }
  // Editions from files do not count as named: --edition-file alone runs all the built-in editions
  // and then the added one.
  if (options.editions.empty()) {
    std::ranges::transform(editions(), std::back_inserter(settings.rows),
                           [](const Edition& edition) { return benchRow(edition); });
  }
  std::ranges::transform(added, std::back_inserter(settings.rows),
                         [](const Edition& edition) { return benchRow(edition); });
  // After the editions, so that each edition's ratio to its own reference is edition / reference.
  const auto addReference = [&](const Edition& reference) {
    // Matched by name, so a reference that the user also named, or a floor that --references has
    // already brought in, does not get a second row.
    if (std::ranges::find(settings.rows, reference.name, &BenchRow::name) == settings.rows.end()) {
      settings.rows.push_back(benchRow(reference));
    }
  };
  if (options.references) {
    // A copy, because addReference appends to settings.rows, which would invalidate the iteration.
    // It also keeps the references just added from drawing in further ones.
    const std::vector<BenchRow> chosen = settings.rows;
    for (const Edition& reference : references()) {
      if (std::ranges::any_of(chosen,
                              [&](const BenchRow& row) { return isReferenceOf(reference, row.edition); })) {
        addReference(reference);
      }
    }
  }
  // --references brings the floor with it, so --floor matters only on its own.
  if (options.references || options.floor) {
    const auto floor = floorReference();
    if (!floor) {
      throw UsageError{"no edition file describes the floor (family reference, design floor)"};
    }
    addReference(*floor);
  }
  settings.warmup = options.warmup;
  settings.timeout = timeoutOf(options.timeout);
  settings.twinDir = twinDir;
  // Has to follow every addition to the rows: one added later would run without the chosen
  // allocators.
  chooseAllocators(options.allocators, settings);
  if (options.count == "instructions") {
    countWithCallgrind(settings);
    // Instruction counts need no warming up; a warm-up under callgrind would only cost its minute.
    if (!options.warmupGiven) {
      settings.warmup = 0;
    }
  }

  // A given seed of 0 is used as it is; only an absent one draws a fresh seed.
  settings.seed = options.seed ? *options.seed : freshSeed();
  // From percent to a share: 2 becomes 0.02.
  if (options.targetPrecision) {
    settings.targetPrecision = *options.targetPrecision / 100;
  }
  // With a precision, runs is a ceiling instead of a fixed number. --target-precision 2 alone
  // allows up to 100, with --runs 30 up to 30; with neither option the default of 10 applies.
  settings.runs = settings.targetPrecision && !options.runsGiven ? kRunsForPrecision : options.runs;
  settings.minRuns = options.minRuns;
  // The flag is needed because minRuns holds its default of 5 even when the user gave nothing.
  if (options.minRunsGiven && !settings.targetPrecision) {
    throw UsageError{
        "--min-runs applies only with --target-precision; without it every edition runs --runs times"};
  }
  if (!options.targetMetrics.empty() && !settings.targetPrecision) {
    throw UsageError{"--target-metric applies only with --target-precision"};
  }
  // The search result is used without a test for the end, relying on the option's check to admit
  // known keys only; a caller that fills targetMetrics by other means must keep to that. A metric
  // named twice is kept once.
  for (const auto& key : options.targetMetrics) {
    const auto infos = metricInfos();
    const auto found = std::ranges::find_if(infos, [&](const MetricInfo& info) { return info.key == key; });
    if (std::ranges::find(settings.targetMetrics, found->metric) == settings.targetMetrics.end()) {
      settings.targetMetrics.push_back(found->metric);
    }
  }
  settings.repeatInterfered = options.repeatInterfered;
  settings.significance = options.verdicts.settings().significance;
  // --target-precision 2 --runs 3 is refused, as the default minimum of 5 exceeds 3. Without a
  // precision the minimum plays no part, so --runs 3 alone is fine.
  if (settings.targetPrecision && settings.minRuns > settings.runs) {
    throw UsageError{"--min-runs " + std::to_string(settings.minRuns) + " is more than --runs " +
                     std::to_string(settings.runs)};
  }
  if (!options.pin.empty()) {
    settings.cpus = take(parseCpuList("--pin", options.pin));
    const auto allowed = allowedCpus();
    for (const auto cpu : settings.cpus) {
      // The binary search needs the allowed processors in ascending order.
      if (!std::ranges::binary_search(allowed, cpu)) {
        throw UsageError{"--pin: processor " + std::to_string(cpu) + " is not one this runner may use"};
      }
    }
  }
  // Each row's program is there and may be run, so that a wrong --twin-dir stops the bench before its
  // first run rather than failing every one.
  std::vector<Edition> rowEditions;
  std::ranges::transform(settings.rows, std::back_inserter(rowEditions), &BenchRow::edition);
  if (const auto fault = editionProgramsFault(rowEditions, settings.twinDir); !fault.empty()) {
    throw UsageError{fault};
  }
  return settings;
}

// Works in stages whose order limits what a failure costs: settings, export targets, baseline and
// history are checked first, then come the runs, the summary and comparison, the exports, and the
// history record last. Usage errors leave as exceptions, every other outcome as the returned
// status. `out` takes the summary unless an export claims standard output; progress and machine
// warnings go to `err`.
int benchCommand(const BenchOptions& options, const std::filesystem::path& twinDir, std::ostream& out,
                 std::ostream& err) {
  const auto settings = benchSettings(options, twinDir);
  const auto verdicts = options.verdicts.settings();
  std::vector<Edition> rowEditions;
  std::ranges::transform(settings.rows, std::back_inserter(rowEditions), &BenchRow::edition);
  auto inputs = editionFileInputs(rowEditions);
  inputs.emplace_back("--baseline", options.baseline);
  ExportTargets exports(options.exports, inputs);
  std::optional<ExportedBench> baseline;
  if (!options.baseline.empty()) {
    baseline = requireExportedBench(options.baseline, std::cin);
    // Checked against the final row labels, allocators included, so that a baseline that cannot
    // serve is refused before time is spent on runs.
    if (const auto fault = comparisonFault(*baseline, "this bench", rowLabels(settings),
                                           settings.countsInstructions(), verdicts);
        !fault.empty()) {
      throw UsageError{fault};
    }
  } else if (options.history.baselineHistory) {
    // Checked against the history's rows once it is open, below.
  } else if (options.verdicts.failOnRegression || options.verdicts.failOnMissing) {
    // Reached only with neither kind of baseline. Refusing is better than exiting with 0, which a
    // script would read as "no regression".
    throw UsageError{
        std::string(options.verdicts.failOnRegression ? "--fail-on-regression" : "--fail-on-missing") +
        " needs --baseline or --baseline-history: without one there is nothing to fail on"};
  } else if (!options.verdicts.matches.empty() || !options.verdicts.gate.empty()) {
    throw UsageError{"--match and --gate apply only with --baseline or --baseline-history"};
  }
  // Opened now, so that a history that cannot be used stops the bench before its first run.
  auto history = BenchHistory::open(options.history, settings, verdicts, !options.baseline.empty());
  // With an export on standard output, the summary must not mix with it.
  std::ostream& summary = exports.toStandardOutput() ? err : out;

  // The machine's state before the runs, kept to be compared with a second reading after them.
  auto context = machineContext();
  // Measured before the first run, so that the bench's own load is not taken for that of other
  // programs.
  const auto busyBefore = busyOver(kBusyWindow);
  context.warnings = machineWarnings(context, busyBefore);
  warnAboutMachine(context, options.quiet, err);
  // There may be no bar, which is why each use below tests it first.
  const auto bar = progressBar(options.quiet, err, settings.runs, settings.warmup);
  const auto onProgress = [&](const BenchProgress& progress) {
    if (bar) {
      bar->update(progress);
    }
  };
  // Dereferences the run's error, so it may be called only for a run that has one.
  const auto onFailure = [&](const RunRecord& run) {
    if (bar) {
      bar->note("vantrel: " + runName(settings, run) + ": " + *run.error);
    }
  };
  // Held until the exports are written, so that an interrupt leaves either every file as it was or
  // every file whole.
  InterruptScope interrupts;
  // Asked between the stages, not inside them. A signal still pending is taken first, so that
  // interruptSignal() reflects it, and the bar gets an empty progress before the closing message
  // is written.
  const auto interrupted = [&] {
    takePendingInterrupt();
    if (interruptSignal() != 0 && bar) {
      bar->update({});
    }
    return interruptSignal() != 0;
  };
  const char* const kNoExport = history && history->records()
                                    ? "; no export was written, and the bench was not recorded"
                                    : "; no export was written";
  const auto result = runBench(settings, onProgress, onFailure, preciseWithin);
  // Runs cut short by a signal are neither summarised nor compared, since their figures would pass
  // for a whole bench.
  if (interrupted()) {
    return interruptedStatus(interruptSignal(), kNoExport, err);
  }

  const auto after = machineContext();
  // These go into the context whether quiet or not, so the exports carry them; --quiet only
  // silences the copy on standard error.
  for (const auto& warning : changeWarnings(context, after, busyBefore, busyOver(kBusyWindow))) {
    context.warnings.push_back(warning);
    if (!options.quiet) {
      warn(warning, err);
    }
  }
  // What the runs themselves show of the machine belongs with their figures, quiet or not.
  const auto fromRuns = runWarnings(result, busyTickSeconds());
  context.warnings.insert(context.warnings.end(), fromRuns.begin(), fromRuns.end());
  // Only the warnings drawn from the runs are passed on. Those about the machine have already been
  // told on standard error, unless quiet.
  printBenchSummary(result, fromRuns, summary);
  std::optional<Comparison> comparison;
  // An export given as --baseline takes precedence over the history for the comparison; the
  // history can still be recorded to further down.
  if (baseline) {
    const auto record = comparedBench(result, context, "this bench");
    comparison = compare(*baseline, record, verdicts);
    summary << "\n" << comparisonText(*comparison, *baseline, record, verdicts);
  } else if (history) {
    comparison = history->compare(result, context, verdicts, summary);
  }

  // Asked again because a signal may have come during the summary or the comparison; this is the
  // last point at which the export files are still untouched.
  if (interrupted()) {
    return interruptedStatus(interruptSignal(), kNoExport, err);
  }
  writeBenchExports({result, context, comparison}, exports, out, err);
  // A signal that came while they were written waited for them, and still ends the bench as interrupted.
  if (interrupted()) {
    return interruptedStatus(
        interruptSignal(),
        history && history->records()
            ? " while the exports were written; each was finished first, and the bench was not recorded"
            : " while the exports were written; each was finished first",
        err);
  }
  // Recorded after the exports, so a failed record does not cost them. Its status is returned at
  // once and so outranks failed runs and regressions.
  if (history) {
    if (const int status = history->record(result, context, summary, err); status != 0) {
      return status;
    }
  }
  // From here the first matching case decides the status: nothing to compare, then a failed run or
  // export, then a regression, then missing rows. A bench with both a failed run and a regression
  // therefore returns kExitFailure.
  int missing = 0;
  if (comparison) {
    if (const auto nothing = comparison->nothingToCompare(); !nothing.empty()) {
      tell(nothing, err);
      return kExitUsage;
    }
    missing = tellNotCompared(*comparison, options.verdicts, err);
  }
  if (result.anyFailed() || !exports.allWritten()) {
    return kExitFailure;
  }
  // Without --fail-on-regression a regression shows in the comparison text but leaves the status
  // alone. When a gated figure regressed and rows are missing too, the regression's status is
  // returned.
  const bool regressed = options.verdicts.failOnRegression && comparison && comparison->anyRegression();
  return regressed ? kExitRegression : missing;
}

}  // namespace suite
