#include "suite/cli.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "suite/bench.h"
#include "suite/chart.h"
#include "suite/editions.h"
#include "suite/exports.h"
#include "suite/instruction_summary.h"
#include "suite/machine.h"
#include "suite/progress.h"
#include "suite/protocol_client.h"
#include "suite/scale.h"
#include "suite/scale_chart.h"
#include "suite/summary_text.h"

namespace suite {

namespace {

constexpr double kDefaultTimeoutSeconds = 300;

const char* const kDescription =
    "Runs the Vantrel editions headless and compares them. Each press starts a fresh process of the\n"
    "edition's headless twin (found in ../libexec/vantrel beside this program, or in --twin-dir).";

const char* const kBenchFooter =
    "Phase times come from each edition's own report. The Ostra report shows minutes, seconds and\n"
    "milliseconds only, so a phase of an hour or more is read without its hours; the Wall time, measured\n"
    "by the runner from the press to the report, always covers the whole run.\n"
    "Exit status: 0 when every run succeeded, 1 when one failed, 2 for bad input.";

struct UsageError {
  std::string message;
};

std::string oneLine(std::string text) {
  std::replace(text.begin(), text.end(), '\n', ' ');
  while (!text.empty() && text.back() == ' ') {
    text.pop_back();
  }
  return text;
}

std::string knownEditions() {
  std::string names;
  for (const auto& edition : editions()) {
    names += (names.empty() ? "" : ", ") + std::string(edition.name);
  }
  return names;
}

Edition requireEdition(const std::string& name) {
  const auto edition = findEdition(name);
  if (!edition) {
    throw UsageError{"unknown edition \"" + name + "\" (known: " + knownEditions() + ")"};
  }
  return *edition;
}

std::chrono::milliseconds toTimeout(double seconds) {
  return std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
}

int listCommand(std::ostream& out) {
  std::size_t nameWidth = 0;
  std::size_t familyWidth = 0;
  for (const auto& edition : editions()) {
    nameWidth = std::max(nameWidth, edition.name.size());
    familyWidth = std::max(familyWidth, edition.family.size());
  }
  for (const auto& edition : editions()) {
    out << edition.name << std::string(nameWidth - edition.name.size() + 2, ' ') << edition.family
        << std::string(familyWidth - edition.family.size() + 2, ' ') << edition.design << "\n";
  }
  return 0;
}

struct PressOptions {
  std::string edition;
  std::string button;
  bool json = false;
  double timeoutSeconds = kDefaultTimeoutSeconds;
};

int pressCommand(const PressOptions& options, const std::filesystem::path& twinDir, std::ostream& out,
                 std::ostream& err) {
  const auto edition = requireEdition(options.edition);
  const auto control = options.button == "create" ? edition.createButton : edition.benchButton;
  const auto outcome =
      press({twinDir / edition.name, control, edition.listBox, toTimeout(options.timeoutSeconds)});
  if (const auto* failure = std::get_if<PressFailure>(&outcome)) {
    err << "vantrel: " << edition.name << ": " << failure->cause << "\n";
    return kExitFailure;
  }
  const auto& result = std::get<PressResult>(outcome);
  if (options.json) {
    nlohmann::json lines = nlohmann::json::array();
    for (const auto& line : result.lines) {
      lines.push_back(latin1ToUtf8(line));
    }
    nlohmann::json messages = nlohmann::json::array();
    for (const auto& message : result.messages) {
      messages.push_back(latin1ToUtf8(message.text));
    }
    out << nlohmann::json{{"edition", edition.name},
                          {"button", control},
                          {"lines", lines},
                          {"messages", messages}}
               .dump()
        << "\n";
    return 0;
  }
  for (const auto& line : result.lines) {
    out << line << "\n";
  }
  // Each text as the edition wrote it; a line feed ends one that has none of its own.
  for (const auto& message : result.messages) {
    out << message.text;
    if (!message.text.ends_with('\n')) {
      out << "\n";
    }
  }
  return 0;
}

struct BenchOptions {
  std::vector<std::string> editions;
  std::size_t runs = 5;
  std::size_t warmup = 1;
  double timeoutSeconds = kDefaultTimeoutSeconds;
  bool quiet = false;
  std::string json;
  std::string gbench;
  std::string csv;
  std::string markdown;
  std::string chart;
  std::vector<std::string> allocators;
  std::string count;
  bool warmupGiven = false;
};

// An export file, opened before the bench so that a wrong path is told before the runs, not after.
struct Export {
  std::string path;
  std::ofstream stream;
};

// One row per edition and allocator, the allocators of an edition side by side; each allocator's library
// found before any run.
void chooseAllocators(const std::vector<std::string>& names, BenchSettings& settings) {
  std::vector<Allocator> allocators;
  for (const auto& name : names) {
    const auto allocator = findAllocator(name);
    if (!allocator) {
      throw UsageError{"unknown allocator \"" + name + "\" (known: system, mimalloc, jemalloc)"};
    }
    if (std::ranges::find(allocators, *allocator) == allocators.end()) {
      allocators.push_back(*allocator);
    }
  }
  if (allocators.empty()) {
    return;
  }
  auto libraries = locateAllocators(allocators, systemLoaderFolders());
  if (const auto* missing = std::get_if<std::string>(&libraries)) {
    throw UsageError{*missing};
  }
  settings.allocatorLibraries = std::get<0>(std::move(libraries));
  std::vector<Edition> rows;
  for (const auto& edition : settings.editions) {
    for (const auto allocator : allocators) {
      rows.push_back(underAllocator(edition, allocator));
    }
  }
  settings.editions = std::move(rows);
  settings.allocators = std::move(allocators);
}

void countInstructions(BenchSettings& settings) {
  const char* path = std::getenv("PATH");
  const auto valgrind = findProgram("valgrind", path == nullptr ? "/usr/bin:/bin" : path);
  if (!valgrind) {
    throw UsageError{missingValgrindText()};
  }
  for (const auto& edition : settings.editions) {
    if (!edition.phaseFunctions.known()) {
      throw UsageError{"the edition table names no phase functions of " + std::string(edition.name) +
                       ", so its instructions cannot be counted"};
    }
  }
  settings.valgrind = *valgrind;
}

int benchCommand(const BenchOptions& options, const std::filesystem::path& twinDir, std::ostream& out,
                 std::ostream& err) {
  BenchSettings settings;
  if (options.editions.empty()) {
    settings.editions.assign(editions().begin(), editions().end());
  }
  for (const auto& name : options.editions) {
    const auto edition = requireEdition(name);
    if (std::ranges::find(settings.editions, edition.name, &Edition::name) == settings.editions.end()) {
      settings.editions.push_back(edition);
    }
  }
  settings.runs = options.runs;
  settings.warmup = options.warmup;
  settings.timeout = toTimeout(options.timeoutSeconds);
  settings.twinDir = twinDir;
  chooseAllocators(options.allocators, settings);
  if (options.count == "instructions") {
    countInstructions(settings);
    // Instruction counts need no warming up; a warm-up under callgrind would only cost its minute.
    if (!options.warmupGiven) {
      settings.warmup = 0;
    }
  }

  std::map<std::string, Export> exports;
  for (const auto& [kind, path] :
       {std::pair{"json", options.json}, std::pair{"gbench", options.gbench}, std::pair{"csv", options.csv},
        std::pair{"markdown", options.markdown}, std::pair{"chart", options.chart}}) {
    if (path.empty()) {
      continue;
    }
    Export file{path, std::ofstream(path, std::ios::binary | std::ios::trunc)};
    if (!file.stream) {
      throw UsageError{"cannot write " + path + ": " + std::strerror(errno)};
    }
    exports.emplace(kind, std::move(file));
  }

  const auto context = machineContext();
  if (context.sanitized && !options.quiet) {
    err << "vantrel: this runner is a sanitizer build; its timings are for checking, not for comparing\n";
  }
  std::unique_ptr<ProgressBar> bar;
  if (!options.quiet && isatty(STDERR_FILENO)) {
    bar = std::make_unique<ProgressBar>(err, settings.runs, settings.warmup, colourFor(STDERR_FILENO),
                                        terminalWidth(STDERR_FILENO));
  }
  const auto onProgress = [&](const BenchProgress& progress) {
    if (bar) {
      bar->update(progress);
    }
  };
  const auto onFailure = [&](const RunRecord& run) {
    if (bar) {
      bar->note("vantrel: " + runName(settings, run) + ": " + *run.error);
    }
  };
  const auto result = runBench(settings, onProgress, onFailure);

  out << benchSummary(result);
  if (settings.valgrind) {
    out << instructionSummary(result);
  }
  bool written = true;
  const auto write = [&](const std::string& kind, const std::string& content) {
    const auto it = exports.find(kind);
    if (it == exports.end()) {
      return;
    }
    it->second.stream << content;
    it->second.stream.close();
    if (!it->second.stream) {
      err << "vantrel: cannot write " << it->second.path << "\n";
      written = false;
    }
  };
  write("json", benchJson(result, context).dump(2) + "\n");
  write("gbench", gbenchJson(result, context).dump(2) + "\n");
  write("csv", benchCsv(result));
  write("markdown", benchMarkdown(result));
  write("chart", barChartSvg(result));
  return result.anyFailed() || !written ? kExitFailure : 0;
}

struct ScaleOptions {
  std::vector<std::string> editions;
  std::string benchDir;
  std::string minTime;
  std::size_t repetitions = 1;
  double timeoutSeconds = kDefaultTimeoutSeconds;
  bool quiet = false;
  std::string json;
  std::string chart;
};

int scaleCommand(const ScaleOptions& options, const std::filesystem::path& twinDir, std::ostream& out,
                 std::ostream& err) {
  ScaleSettings settings;
  if (options.editions.empty()) {
    settings.editions.assign(editions().begin(), editions().end());
  }
  for (const auto& name : options.editions) {
    const auto edition = requireEdition(name);
    if (std::ranges::find(settings.editions, edition.name, &Edition::name) == settings.editions.end()) {
      settings.editions.push_back(edition);
    }
  }
  settings.benchDir = options.benchDir.empty() ? twinDir / "bench" : std::filesystem::path(options.benchDir);
  settings.timeout = toTimeout(options.timeoutSeconds);
  settings.minTime = options.minTime;
  settings.repetitions = options.repetitions;

  std::map<std::string, Export> exports;
  for (const auto& [kind, path] : {std::pair{"json", options.json}, std::pair{"chart", options.chart}}) {
    if (path.empty()) {
      continue;
    }
    Export file{path, std::ofstream(path, std::ios::binary | std::ios::trunc)};
    if (!file.stream) {
      throw UsageError{"cannot write " + path + ": " + std::strerror(errno)};
    }
    exports.emplace(kind, std::move(file));
  }

  const auto context = machineContext();
  if (context.sanitized && !options.quiet) {
    err << "vantrel: this runner is a sanitizer build; its timings are for checking, not for comparing\n";
  }
  std::unique_ptr<ProgressBar> bar;
  if (!options.quiet && isatty(STDERR_FILENO)) {
    bar = std::make_unique<ProgressBar>(err, 1, 0, colourFor(STDERR_FILENO), terminalWidth(STDERR_FILENO));
  }
  const auto result = runScale(settings, [&](std::size_t done, std::size_t total, const std::string& what) {
    if (bar) {
      bar->update({done, total, what, 0, false});
    }
  });

  out << scaleSummary(result);
  bool written = true;
  for (auto& [kind, file] : exports) {
    file.stream << (kind == "json" ? scaleJson(result, context).dump(2) + "\n" : scaleChartSvg(result));
    file.stream.close();
    if (!file.stream) {
      err << "vantrel: cannot write " << file.path << "\n";
      written = false;
    }
  }
  return result.anyFailed() || !written ? kExitFailure : 0;
}

}  // namespace

std::filesystem::path defaultTwinDir() {
  std::error_code error;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  return (error ? std::filesystem::current_path() : self.parent_path()) / VANTREL_RELATIVE_TWIN_DIR;
}

int runCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  CLI::App app{kDescription, "vantrel"};
  app.set_version_flag("--version", std::string("vantrel ") + VANTREL_VERSION);
  app.require_subcommand(0, 1);
  app.fallthrough();
  std::string twinDir;
  app.add_option("--twin-dir", twinDir,
                 "Folder of the headless twins (default: ../libexec/vantrel beside vantrel)")
      ->envname("VANTREL_TWIN_DIR");

  app.add_subcommand("list", "The editions, one a line: name, family, design");

  PressOptions pressOptions;
  auto* pressCommandLine = app.add_subcommand(
      "press",
      "Press one button of a fresh headless EDITION; print the list box's lines, then each message box text");
  pressCommandLine->add_option("EDITION", pressOptions.edition, "Edition, as `vantrel list` names it")
      ->required();
  pressCommandLine
      ->add_option("BUTTON", pressOptions.button,
                   "create: \"bCreateTree (100 Entries)\"; bench: "
                   "\"bBenchCreate (1 Mio Calls)\"")
      ->required()
      ->check(CLI::IsMember({"create", "bench"}));
  pressCommandLine->add_flag("--json", pressOptions.json,
                             "Print one JSON object: {\"edition\", \"button\", \"lines\", \"messages\"}");
  pressCommandLine->add_option("--timeout", pressOptions.timeoutSeconds, "Seconds the press may take")
      ->check(CLI::PositiveNumber)
      ->capture_default_str();

  BenchOptions benchOptions;
  auto* benchCommandLine = app.add_subcommand(
      "bench", "Bench the editions (all, or those named) side by side, run by run interleaved");
  benchCommandLine->footer(kBenchFooter);
  benchCommandLine->add_option("EDITION", benchOptions.editions, "Editions to bench (default: all)");
  benchCommandLine->add_option("--runs", benchOptions.runs, "Measured runs per edition")
      ->check(CLI::Range(1, 100000))
      ->capture_default_str();
  benchCommandLine->add_option("--warmup", benchOptions.warmup, "Unmeasured runs per edition first")
      ->check(CLI::Range(0, 100000))
      ->capture_default_str();
  benchCommandLine->add_option("--timeout", benchOptions.timeoutSeconds, "Seconds one run may take")
      ->check(CLI::PositiveNumber)
      ->capture_default_str();
  benchCommandLine->add_flag("--quiet,-q", benchOptions.quiet, "No progress on standard error");
  benchCommandLine->add_option("--export-json", benchOptions.json,
                               "Write every run and the summaries as JSON (vantrel-bench.schema.json)");
  benchCommandLine->add_option("--export-gbench", benchOptions.gbench,
                               "Write Google Benchmark JSON, for its compare.py");
  benchCommandLine->add_option("--export-csv", benchOptions.csv, "Write one CSV row per run");
  benchCommandLine->add_option("--export-markdown", benchOptions.markdown, "Write Markdown tables");
  benchCommandLine->add_option("--chart", benchOptions.chart, "Write a bar chart of the phases as SVG");
  benchCommandLine
      ->add_option(
          "--allocator", benchOptions.allocators,
          "Run the twins with this allocator (system, mimalloc, jemalloc); given more than once (or a "
          "comma-separated list), "
          "each edition runs once per allocator, as rows EDITION+ALLOCATOR")
      ->allow_extra_args(false)
      ->delimiter(',');
  benchCommandLine
      ->add_option("--count", benchOptions.count,
                   "instructions: run each twin under valgrind's callgrind and count the instructions of "
                   "each phase (a press takes some 25 times as long; --warmup then defaults to 0)")
      ->check(CLI::IsMember({"instructions"}));

  ScaleOptions scaleOptions;
  auto* scaleCommandLine = app.add_subcommand(
      "scale", "Cost per entry of construction, a missed search and destruction against the tree's budget");
  scaleCommandLine->add_option("EDITION", scaleOptions.editions, "Editions to measure (default: all)");
  scaleCommandLine->add_option("--bench-dir", scaleOptions.benchDir,
                               "Folder of the EDITION-bench programs (default: bench/ in the twins' folder)");
  scaleCommandLine->add_option("--min-time", scaleOptions.minTime,
                               "Seconds each benchmark runs at least (Google Benchmark's own default if not "
                               "given)");
  scaleCommandLine
      ->add_option("--repetitions", scaleOptions.repetitions,
                   "Repeat each benchmark in its process so often and take the median (steadier on a busy "
                   "machine)")
      ->check(CLI::Range(1, 1000))
      ->capture_default_str();
  scaleCommandLine
      ->add_option("--timeout", scaleOptions.timeoutSeconds, "Seconds one benchmark process may take")
      ->check(CLI::PositiveNumber)
      ->capture_default_str();
  scaleCommandLine->add_flag("--quiet,-q", scaleOptions.quiet, "No progress on standard error");
  scaleCommandLine->add_option("--export-json", scaleOptions.json, "Write the figures as JSON");
  scaleCommandLine->add_option("--chart", scaleOptions.chart,
                               "Write the lines of cost and memory per entry against the budget as SVG");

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
      benchOptions.warmupGiven = benchCommandLine->count("--warmup") > 0;
      return benchCommand(benchOptions, twins, out, err);
    }
    if (app.got_subcommand("scale")) {
      return scaleCommand(scaleOptions, twins, out, err);
    }
    throw UsageError{"a command is required: list, press, bench or scale (see vantrel --help)"};
  } catch (const UsageError& error) {
    err << "vantrel: " << error.message << "\n";
    return kExitUsage;
  }
}

}  // namespace suite
