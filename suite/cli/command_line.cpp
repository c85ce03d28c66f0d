/*
 * Reads the command line, runs the one command it names and turns the outcome into an exit status.
 * runCommandLine runs runCommand inside guarded, so failures are caught at two levels. runCommand
 * answers the expected ones (a parse error, UsageError, EditionFileError, HistoryError) with a
 * message on err and their own status; guarded answers whatever still gets out with status 1. The
 * parser writes into option structs that are locals of runCommand, filled by parse and then handed
 * to the chosen command.
 */
#include "suite/cli/command_line.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <memory>
#include <new>
#include <ostream>
#include <string>

#include <CLI/CLI.hpp>

#include "suite/cli/bench_command.h"
#include "suite/cli/compare_command.h"
#include "suite/cli/help_formatter.h"
#include "suite/cli/history_command.h"
#include "suite/cli/list_command.h"
#include "suite/cli/press_command.h"
#include "suite/cli/record_command.h"
#include "suite/cli/report_command.h"
#include "suite/cli/scale_command.h"
#include "suite/cli/terminal_feedback.h"
#include "suite/cli/twin_dir.h"
#include "suite/cli/usage.h"
#include "suite/editions/edition_file.h"
#include "suite/history/history_error.h"
#include "suite/system/process.h"
#include "suite/util/build_info.h"
#include "suite/util/line_text.h"

namespace suite {

namespace {

const char* const kDescription =
    "Runs the Vantrel editions headless and compares them. Each press starts a fresh process of the\n"
    "edition's headless twin (found in ../libexec/vantrel beside this program, or in --twin-dir).";

// A message of several lines becomes one: "bad value\nsee help\n" gives "bad value see help", as
// the blank made from the last line break is dropped with the other trailing ones. Text of nothing
// but blanks comes back empty.
std::string oneLine(std::string text) {
  std::replace(text.begin(), text.end(), '\n', ' ');
  while (!text.empty() && text.back() == ' ') {
    text.pop_back();
  }
  return text;
}

// Flushes out before it writes, so that the command's own text stands ahead of the error where
// both go to one terminal. It takes a plain pointer, so a caller that has run out of memory can
// pass a literal without allocating.
int failed(std::ostream& out, std::ostream& err, const char* what) {
  out.flush();
  // Written in pieces: after a failed allocation, building one text could fail again.
  err << "vantrel: ";
  err << what;
  err << "\n";
  err.flush();
  return kExitFailure;
}

int runCommand(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  CLI::App app{kDescription, "vantrel"};
  // Before the commands are added, which take it from the app.
  app.formatter(std::make_shared<HelpFormatter>());
  app.set_version_flag("--version", "vantrel " + std::string(buildInfo().version));
  // Zero is let through here on purpose: a line without a command gets past the parser and reaches
  // the throw after the dispatch, whose message names the commands.
  app.require_subcommand(0, 1);
  // Set before the commands are added, as a subcommand takes this setting from its parent when it
  // is made. It lets --twin-dir also stand after the command's name, where the command does not
  // know it and passes it up.
  app.fallthrough();
  std::string twinDir;
  app.add_option("--twin-dir", twinDir,
                 "Folder of the headless twins (default: ../libexec/vantrel beside vantrel)")
      ->type_name("DIR")
      ->envname("VANTREL_TWIN_DIR")
      ->check(aFileName());

  ListOptions listOptions;
  addListCommand(app, listOptions);

  PressOptions pressOptions;
  addPressCommand(app, pressOptions);
  BenchOptions benchOptions;
  // The handles to three of its options are kept, to ask after parsing whether the user gave them.
  const auto bench = addBenchCommand(app, benchOptions);
  CompareOptions compareOptions;
  addCompareCommand(app, compareOptions);
  ScaleOptions scaleOptions;
  addScaleCommand(app, scaleOptions);
  ReportOptions reportOptions;
  addReportCommand(app, reportOptions);
  RecordOptions recordOptions;
  addRecordCommand(app, recordOptions);
  HistoryCommandOptions historyOptions;
  addHistoryCommand(app, historyOptions);

  // A number refused as the command line is read is a UsageError, as the commands' own refusals are.
  try {
    // Only CLI11's own exceptions are answered in this inner block; a UsageError thrown during
    // parse passes through it to the outer handlers. Success must be caught before ParseError, its
    // base class, or --help and --version would be reported as bad input.
    try {
      app.parse(argc, argv);
    } catch (const CLI::Success& success) {
      return app.exit(success, out, err);
    } catch (const CLI::ParseError& error) {
      tell(oneLine(parseErrorText(app, error)) + " (see vantrel --help)", err);
      return kExitUsage;
    }
    const std::filesystem::path twins = twinDir.empty() ? defaultTwinDir() : std::filesystem::path(twinDir);
    if (app.got_subcommand("list")) {
      return listCommand(listOptions, out);
    }
    if (app.got_subcommand("press")) {
      return pressCommand(pressOptions, twins, out, err);
    }
    if (app.got_subcommand("bench")) {
      // A count tells a value the user typed from a default left in place, which the value cannot
      // do when both are the same number.
      benchOptions.runsGiven = bench.runs->count() > 0;
      benchOptions.warmupGiven = bench.warmup->count() > 0;
      benchOptions.minRunsGiven = bench.minRuns->count() > 0;
      return benchCommand(benchOptions, twins, out, err);
    }
    if (app.got_subcommand("compare")) {
      return compareCommand(compareOptions, out, err);
    }
    if (app.got_subcommand("scale")) {
      return scaleCommand(scaleOptions, twins, out, err);
    }
    if (app.got_subcommand("report")) {
      return reportCommand(reportOptions, out, err);
    }
    if (app.got_subcommand("record")) {
      return recordCommand(recordOptions, out, err);
    }
    if (app.got_subcommand("history")) {
      return historyCommand(historyOptions, out, err);
    }
    // Reached only when none of the commands above was given, since each branch returns.
    throw UsageError{
        "a command is required: list, press, bench, compare, scale, report, record or history (see vantrel "
        "--help)"};
  } catch (const UsageError& error) {
    tell(error.message, err);
    return kExitUsage;
  } catch (const EditionFileError& error) {
    tell(error.what(), err);
    return kExitUsage;
  } catch (const HistoryError& error) {
    // The status follows the kind of fault, so that a script can tell, say, a damaged history from
    // one that cannot be opened.
    err << "vantrel: " << terminalText(error.what()) << "\n";
    return exitStatus(error.fault());
  }
}

}  // namespace

// The handlers go from the narrow type to the wide: bad_alloc is itself a std::exception and would
// lose its fixed text if it came second.
int guarded(const std::function<int()>& command, std::ostream& out, std::ostream& err) {
  try {
    return command();
  } catch (const std::bad_alloc&) {
    return failed(out, err, "out of memory");
  } catch (const std::exception& error) {
    // Building the line allocates, and may fail in its turn. That second failure is caught here,
    // as a handler of the outer try does not catch what a sibling handler throws.
    try {
      return failed(out, err, oneLine(terminalText(error.what())).c_str());
    } catch (const std::bad_alloc&) {
      return failed(out, err, "out of memory");
    }
  } catch (...) {
    return failed(out, err, "an unexpected fault ended the command");
  }
}

int runCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  // No process of a run outlives it, whatever session it made its own.
  Process::endWhatChildrenLeave();
  return guarded([&] { return runCommand(argc, argv, out, err); }, out, err);
}

}  // namespace suite
