#include "suite/cli/command_line.h"

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>

#include <CLI/CLI.hpp>

#include "suite/cli/bench_command.h"
#include "suite/cli/compare_command.h"
#include "suite/cli/list_command.h"
#include "suite/cli/press_command.h"
#include "suite/cli/report_command.h"
#include "suite/cli/scale_command.h"
#include "suite/cli/twin_dir.h"
#include "suite/cli/usage.h"
#include "suite/editions/edition_file.h"

namespace suite {

namespace {

const char* const kDescription =
    "Runs the Vantrel editions headless and compares them. Each press starts a fresh process of the\n"
    "edition's headless twin (found in ../libexec/vantrel beside this program, or in --twin-dir).";

std::string oneLine(std::string text) {
  std::replace(text.begin(), text.end(), '\n', ' ');
  while (!text.empty() && text.back() == ' ') {
    text.pop_back();
  }
  return text;
}

}  // namespace

int runCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  CLI::App app{kDescription, "vantrel"};
  app.set_version_flag("--version", std::string("vantrel ") + VANTREL_VERSION);
  app.require_subcommand(0, 1);
  app.fallthrough();
  std::string twinDir;
  app.add_option("--twin-dir", twinDir,
                 "Folder of the headless twins (default: ../libexec/vantrel beside vantrel)")
      ->envname("VANTREL_TWIN_DIR")
      ->check(notAnOption());

  app.add_subcommand("list", "The editions and references, one a line: name, family, design, edition file");

  PressOptions pressOptions;
  addPressCommand(app, pressOptions);
  BenchOptions benchOptions;
  const auto bench = addBenchCommand(app, benchOptions);
  CompareOptions compareOptions;
  addCompareCommand(app, compareOptions);
  ScaleOptions scaleOptions;
  addScaleCommand(app, scaleOptions);
  ReportOptions reportOptions;
  addReportCommand(app, reportOptions);

  try {
    app.parse(argc, argv);
  } catch (const CLI::Success& success) {
    return app.exit(success, out, err);
  } catch (const CLI::ParseError& error) {
    err << "vantrel: " << oneLine(error.what()) << " (see vantrel --help)\n";
    return kExitUsage;
  }

  const std::filesystem::path twins = twinDir.empty() ? defaultTwinDir() : std::filesystem::path(twinDir);
  try {
    if (app.got_subcommand("list")) {
      return listCommand(out);
    }
    if (app.got_subcommand("press")) {
      return pressCommand(pressOptions, twins, out, err);
    }
    if (app.got_subcommand("bench")) {
      benchOptions.runsGiven = bench.runs->count() > 0;
      benchOptions.warmupGiven = bench.warmup->count() > 0;
      return benchCommand(benchOptions, twins, out, err);
    }
    if (app.got_subcommand("compare")) {
      return compareCommand(compareOptions, out);
    }
    if (app.got_subcommand("scale")) {
      return scaleCommand(scaleOptions, twins, out, err);
    }
    if (app.got_subcommand("report")) {
      return reportCommand(reportOptions, out, err);
    }
    throw UsageError{
        "a command is required: list, press, bench, compare, scale or report (see vantrel --help)"};
  } catch (const UsageError& error) {
    err << "vantrel: " << error.message << "\n";
    return kExitUsage;
  } catch (const EditionFileError& error) {
    err << "vantrel: " << error.what() << "\n";
    return kExitUsage;
  }
}

}  // namespace suite
