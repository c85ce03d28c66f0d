/*
 * The command line of vantrel: it declares the options of five commands, parses them and hands
 * them to one function per command. Most option values arrive as text, and the command functions
 * turn them into settings, throwing UsageError for anything wrong. bench and scale share a fixed
 * order: check the settings, open the export files, measure, print the summary, then write the
 * exports. The exit status tells bad input from failed work, and runCommandLine is the one place
 * where a UsageError becomes a message and a status.
 */
#include "suite/cli.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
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
#include "suite/compare.h"
#include "suite/editions.h"
#include "suite/export_file.h"
#include "suite/exports.h"
#include "suite/html_report.h"
#include "suite/instruction_summary.h"
#include "suite/interrupt.h"
#include "suite/machine.h"
#include "suite/numbers.h"
#include "suite/progress.h"
#include "suite/protocol_client.h"
#include "suite/random.h"
#include "suite/scale.h"
#include "suite/scale_chart.h"
#include "suite/summary_text.h"

namespace suite {

namespace {

// Text rather than a number, since it is the default of an option that goes through parseTimeout
// like a value the user typed.
constexpr const char* kDefaultTimeout = "300";
constexpr double kShortestTimeout = 0.1;
constexpr double kLongestTimeout = 86400;
constexpr std::uint64_t kMostRuns = 100000;
// The most measured rounds when a precision is asked for and --runs is not given.
constexpr std::size_t kRunsForPrecision = 100;

const char* const kDescription =
    "Runs the Vantrel editions headless and compares them. Each press starts a fresh process of the\n"
    "edition's headless twin (found in ../libexec/vantrel beside this program, or in --twin-dir).";

const char* const kBenchFooter =
    "Phase times come from each edition's own report. The Ostra report shows minutes, seconds and\n"
    "milliseconds only, so a phase of an hour or more is read without its hours; the Wall time, measured\n"
    "by the runner from the press to the report, always covers the whole run.\n"
    "An export named - goes to standard output, and the summary then to standard error.\n"
    "Exit status: 0 when every run succeeded, 1 when one failed (or, with --fail-on-regression, a\n"
    "metric regressed), 2 for bad input, 128 + the signal when interrupted.";

const char* const kCompareFooter =
    "Exit status: 0, or 1 with --fail-on-regression when a metric regressed; 2 for bad input.";

// Thrown for bad input from any depth of a command; runCommandLine catches it, prints the message
// after "vantrel: " and returns kExitUsage. Messages therefore carry neither the prefix nor a line
// feed.
struct UsageError {
  std::string message;
};

// Line feeds become spaces and those at the end are dropped, so "a\nb\n" gives "a b" and a
// parser's message stays on one line of standard error.
std::string oneLine(std::string text) {
  std::replace(text.begin(), text.end(), '\n', ' ');
  while (!text.empty() && text.back() == ' ') {
    text.pop_back();
  }
  return text;
}

// A value that looks like an option is one the user forgot, and the option took the next flag instead.
const CLI::Validator kNotAnOption(
    [](std::string& value) -> std::string {
      // A lone "-" passes, because for an export it means standard output. Anything longer that
      // starts with a dash is refused, a negative number included.
      if (value.size() > 1 && value.front() == '-') {
        return "the value \"" + value + "\" looks like an option (for a file of that name, write ./" + value +
               ")";
      }
      // To CLI11 an empty text from a validator means that the value is accepted.
      return {};
    },
    "", "not an option");

// Unwraps what the parse functions return: the value, or a UsageError made of their message. T
// cannot itself be std::string, as the variant would then hold the same type twice and std::get by
// type would not compile.
template <typename T>
T take(std::variant<T, std::string> parsed) {
  if (auto* message = std::get_if<std::string>(&parsed)) {
    throw UsageError{*message};
  }
  return std::get<T>(parsed);
}

std::chrono::milliseconds parseTimeout(const std::string& text) {
  const double seconds = take(parseReal("--timeout", text, kShortestTimeout, kLongestTimeout, "seconds"));
  // Rounded to whole milliseconds, so "0.25" gives 250. A plain cast would cut a product that
  // lands just below a whole number down to the millisecond before it.
  return std::chrono::milliseconds(static_cast<long long>(std::llround(seconds * 1000)));
}

std::string knownEditions() {
  std::string names;
  for (const auto& edition : editions()) {
    names += (names.empty() ? "" : ", ") + std::string(edition.name);
  }
  return names;
}

// Turns a name into a copy of its edition, or ends the command with a message that lists the names
// it could have been.
Edition requireEdition(const std::string& name) {
  const auto edition = findEdition(name);
  if (!edition) {
    throw UsageError{"unknown edition \"" + name + "\" (known: " + knownEditions() + ")"};
  }
  return *edition;
}

int listCommand(std::ostream& out) {
  // A first pass finds the widest name and family, and the second pads to them plus two spaces:
  // with a widest name of 13 characters, one of 9 is followed by 6 spaces. The design comes last
  // and is not padded, so no line ends in blanks.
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
  std::string timeout = kDefaultTimeout;
};

int pressCommand(const PressOptions& options, const std::filesystem::path& twinDir, std::ostream& out,
                 std::ostream& err) {
  const auto timeout = parseTimeout(options.timeout);
  const auto edition = requireEdition(options.edition);
  // Only "create" needs a test: the parser lets nothing but "create" and "bench" through for
  // BUTTON.
  const auto control = options.button == "create" ? edition.createButton : edition.benchButton;
  const auto outcome = press({twinDir / edition.name, control, edition.listBox, timeout, {}});
  if (const auto* failure = std::get_if<PressFailure>(&outcome)) {
    err << "vantrel: " << edition.name << ": " << failure->cause << "\n";
    return kExitFailure;
  }
  const auto& result = std::get<PressResult>(outcome);
  if (options.json) {
    // Made an array explicitly, so that a press without lines prints [] and not null; the same
    // holds for the messages below.
    nlohmann::json lines = nlohmann::json::array();
    for (const auto& line : result.lines) {
      // JSON text has to be UTF-8, and dump() throws on bytes that are not. The plain output
      // further down writes the bytes as the edition gave them.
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
    // "done" gets a line feed and "done\n" stays as it is; an empty text shows as a blank line, so
    // each message still takes up at least one.
    if (!message.text.ends_with('\n')) {
      out << "\n";
    }
  }
  return 0;
}

// How two benches are judged, for `compare` and `bench --baseline`.
struct VerdictOptions {
  std::string noiseThreshold = "2";
  std::string significance = "0.05";
  bool failOnRegression = false;

  // Parses the two texts on each call and throws UsageError for a bad one, so callers ask for it
  // before they do any work.
  CompareSettings settings() const {
    CompareSettings out;
    // Given in percent and kept as a share: "2" becomes 0.02.
    out.noiseThreshold = take(parseReal("--noise-threshold", noiseThreshold, 0, 100, "%")) / 100;
    out.significance = take(parseReal("--significance", significance, 1e-6, 1));
    return out;
  }
};

// Shared by compare and bench, so both take the same options with the same defaults. The parser
// keeps references to the fields of `options`, which must therefore outlive the parse.
void addVerdictOptions(CLI::App& command, VerdictOptions& options) {
  command
      .add_option("--noise-threshold", options.noiseThreshold, "A change within +-PCT percent is no change")
      ->type_name("PCT")
      ->check(kNotAnOption)
      ->capture_default_str();
  command
      .add_option("--significance", options.significance,
                  "A change whose p-value is this or more is no change")
      ->type_name("P")
      ->check(kNotAnOption)
      ->capture_default_str();
  command.add_flag("--fail-on-regression", options.failOnRegression,
                   "Exit with status 1 when a metric regressed");
}

struct CompareOptions {
  std::string before;
  std::string after;
  VerdictOptions verdicts;
};

// Reads an earlier export, or ends the command with the reader's own message as bad input.
BenchRecord requireRecord(const std::string& path) {
  auto read = readBenchFile(path);
  if (auto* cause = std::get_if<std::string>(&read)) {
    throw UsageError{*cause};
  }
  return std::get<BenchRecord>(std::move(read));
}

int compareCommand(const CompareOptions& options, std::ostream& out) {
  const auto settings = options.verdicts.settings();
  const auto before = requireRecord(options.before);
  const auto after = requireRecord(options.after);
  const auto comparison = compare(before, after, settings);
  out << comparisonText(comparison, before, after, settings);
  // A regression changes the exit status only when asked for; otherwise the comparison is printed
  // and the status stays 0.
  return options.verdicts.failOnRegression && comparison.anyRegression() ? kExitFailure : 0;
}

// What the user typed, before any check. Numbers stay text so that the parse functions can name
// the option in their messages, and an empty text for the precision, seed, pin, baseline or an
// export means that it was not given.
struct BenchOptions {
  std::vector<std::string> editions;
  std::string runs = "10";
  std::string warmup = "1";
  std::string minRuns = "5";
  std::string targetPrecision;
  std::string timeout = kDefaultTimeout;
  std::string seed;
  std::string pin;
  std::string baseline;
  VerdictOptions verdicts;
  bool quiet = false;
  bool references = false;
  bool floor = false;
  // Needed beside `runs`, whose default text "10" looks the same as a 10 the user typed;
  // benchSettings treats the two differently when a precision is asked for.
  bool runsGiven = false;
  // The export options and their files, in the order of --help.
  std::vector<std::pair<std::string, std::string>> exports{{"--export-json", ""}, {"--export-gbench", ""},
                                                           {"--export-csv", ""},  {"--export-markdown", ""},
                                                           {"--export-html", ""}, {"--chart", ""}};
  std::vector<std::string> allocators;
  std::string count;
  bool warmupGiven = false;
};

// The processors this process may run on, in ascending order, which the binary search in
// benchSettings relies on. If the system call fails the list is empty, and every processor given
// to --pin is then refused.
std::vector<unsigned> allowedCpus() {
  cpu_set_t set;
  CPU_ZERO(&set);
  std::vector<unsigned> cpus;
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    for (unsigned cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
      if (CPU_ISSET(cpu, &set)) {
        cpus.push_back(cpu);
      }
    }
  }
  return cpus;
}

// One row per edition and allocator, the allocators of an edition side by side; each allocator's library
// found before any run.
void chooseAllocators(const std::vector<std::string>& names, BenchSettings& settings) {
  std::vector<Allocator> allocators;
  for (const auto& name : names) {
    const auto allocator = findAllocator(name);
    if (!allocator) {
      throw UsageError{"unknown allocator \"" + name + "\" (known: system, mimalloc, jemalloc)"};
    }
    // A repeated allocator is dropped and the first mention keeps its place:
    // "mimalloc,system,mimalloc" gives mimalloc, then system.
    if (std::ranges::find(allocators, *allocator) == allocators.end()) {
      allocators.push_back(*allocator);
    }
  }
  // Without --allocator the editions stay as they are, one row each, and no library is looked for.
  if (allocators.empty()) {
    return;
  }
  auto libraries = locateAllocators(allocators, systemLoaderFolders());
  if (const auto* missing = std::get_if<std::string>(&libraries)) {
    throw UsageError{*missing};
  }
  settings.allocatorLibraries = std::get<0>(std::move(libraries));
  // Built apart because the loop still reads settings.editions. Two editions under two allocators
  // become four rows: the first edition under each allocator, then the second under each.
  std::vector<Edition> rows;
  for (const auto& edition : settings.editions) {
    for (const auto allocator : allocators) {
      rows.push_back(underAllocator(edition, allocator));
    }
  }
  settings.editions = std::move(rows);
  settings.allocators = std::move(allocators);
}

// Everything counting needs is checked here, before the first run: the valgrind program, and phase
// functions for each edition.
void countInstructions(BenchSettings& settings) {
  // getenv returns null when PATH is not set; the usual system folders then stand in for it.
  const char* path = std::getenv("PATH");
  const auto valgrind = findProgram("valgrind", path == nullptr ? "/usr/bin:/bin" : path);
  if (!valgrind) {
    throw UsageError{missingValgrindText()};
  }
  // Runs over the rows as they stand by now, so references that were added and rows made per
  // allocator are checked as well.
  for (const auto& edition : settings.editions) {
    if (!edition.phaseFunctions.known()) {
      throw UsageError{"the edition table names no phase functions of " + std::string(edition.name) +
                       ", so its instructions cannot be counted"};
    }
  }
  settings.valgrind = *valgrind;
}

// Turns the options into settings, throwing UsageError at the first thing wrong, so that no run
// starts on bad input. The order of steps matters: references join the editions first, then the
// allocators multiply the whole list, and the check for counting sees the final rows.
BenchSettings benchSettings(const BenchOptions& options, const std::filesystem::path& twinDir) {
  BenchSettings settings;
  // A name given twice is kept twice and makes two rows, which lets an edition be compared with
  // itself.
  for (const auto& name : options.editions) {
    settings.editions.push_back(requireEdition(name));
  }
  if (options.editions.empty()) {
    settings.editions.assign(editions().begin(), editions().end());
  }
  // After the editions, so that each edition's ratio to its design's reference is edition / reference.
  const auto addReference = [&](const Edition& reference) {
    // Skips a reference that is in the list already, because the user named it or because
    // --references and --floor both ask for the floor.
    if (std::ranges::find(settings.editions, reference.name, &Edition::name) == settings.editions.end()) {
      settings.editions.push_back(reference);
    }
  };
  if (options.references) {
    std::ranges::for_each(references(), addReference);
  }
  if (options.floor) {
    addReference(floorReference());
  }
  settings.warmup = take(parseWhole("--warmup", options.warmup, 0, kMostRuns));
  settings.timeout = parseTimeout(options.timeout);
  settings.twinDir = twinDir;
  chooseAllocators(options.allocators, settings);
  if (options.count == "instructions") {
    countInstructions(settings);
    // Instruction counts need no warming up; a warm-up under callgrind would only cost its minute.
    if (!options.warmupGiven) {
      settings.warmup = 0;
    }
  }

  // Only an empty text asks for a fresh seed; "0" is a seed like any other.
  settings.seed =
      options.seed.empty() ? freshSeed() : take(parseWhole("--seed", options.seed, 0, UINT64_MAX));
  // Must come before the runs are settled, since their default depends on whether there is a
  // precision. As with the noise threshold, percent becomes a share: "2" gives 0.02.
  if (!options.targetPrecision.empty()) {
    settings.targetPrecision =
        take(parseReal("--target-precision", options.targetPrecision, 0.01, 100, "%")) / 100;
  }
  // With a precision and no --runs the most is 100. With --runs 40 it is 40, precision or not, and
  // with neither option the default text gives 10.
  settings.runs = settings.targetPrecision && !options.runsGiven
                      ? kRunsForPrecision
                      : take(parseWhole("--runs", options.runs, 1, kMostRuns));
  settings.minRuns = take(parseWhole("--min-runs", options.minRuns, 1, kMostRuns));
  settings.significance = options.verdicts.settings().significance;
  // Matters only with a precision. There --runs 3 is refused because the default minimum is 5,
  // while a plain --runs 3 passes although minRuns is larger.
  if (settings.targetPrecision && settings.minRuns > settings.runs) {
    throw UsageError{"--min-runs " + options.minRuns + " is more than --runs " +
                     std::to_string(settings.runs)};
  }
  if (!options.pin.empty()) {
    settings.cpus = take(parseCpuList("--pin", options.pin));
    // Asked once for the whole list. A processor that exists but is closed to this process, for
    // instance by taskset, is refused here and not when a twin starts.
    const auto allowed = allowedCpus();
    for (const auto cpu : settings.cpus) {
      if (!std::ranges::binary_search(allowed, cpu)) {
        throw UsageError{"--pin: processor " + std::to_string(cpu) + " is not one this runner may use"};
      }
    }
  }
  return settings;
}

// Does everything that can fail on bad input before the bench, which may take long: settings,
// export paths, baseline and export files. After the runs it prints the summary, compares with the
// baseline if there is one, and writes the exports last.
int benchCommand(const BenchOptions& options, const std::filesystem::path& twinDir, std::ostream& out,
                 std::ostream& err) {
  const auto settings = benchSettings(options, twinDir);
  const auto verdicts = options.verdicts.settings();
  std::vector<std::pair<std::string, std::string>> named;
  for (const auto& [option, path] : options.exports) {
    if (!path.empty()) {
      named.emplace_back(option, path);
    }
  }
  // sharedExportPath returns a message when exports collide on one path, and an empty text when
  // each has its own.
  if (const auto shared = sharedExportPath(named); !shared.empty()) {
    throw UsageError{shared};
  }
  // Read before the export files are opened, so the old figures are in memory even when
  // --export-json names the same file as --baseline.
  std::optional<BenchRecord> baseline;
  if (!options.baseline.empty()) {
    baseline = requireRecord(options.baseline);
  }
  // Opened before the first run, so a path that cannot be used ends the command at once and not
  // after all the measuring. Only the options that were given have an entry, which is how `write`
  // below knows what to skip.
  std::map<std::string, ExportFile> exports;
  bool toStandardOutput = false;
  for (const auto& [option, path] : named) {
    auto file = ExportFile::create(path);
    if (auto* cause = std::get_if<std::string>(&file)) {
      throw UsageError{*cause};
    }
    toStandardOutput = toStandardOutput || path == "-";
    exports.emplace(option, std::get<ExportFile>(std::move(file)));
  }
  // With an export on standard output, the summary must not mix with it.
  std::ostream& summary = toStandardOutput ? err : out;

  // The state before the runs; a second reading after them is held against it to find what changed
  // meanwhile.
  auto context = machineContext();
  context.warnings = machineWarnings(context);
  if (!options.quiet) {
    if (context.sanitized) {
      err << "vantrel: this runner is a sanitizer build; its timings are for checking, not for comparing\n";
    }
    for (const auto& warning : context.warnings) {
      err << "vantrel: warning: " << warning << "\n";
    }
  }
  // Stays null with --quiet or when standard error is not a terminal, so the callbacks below test
  // it before each use.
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
    // The text of run.error is read without a test: runBench calls this only for a run that is not
    // ok, and measure() gives such a run its cause.
    if (bar) {
      bar->note("vantrel: " + runName(settings, run) + ": " + *run.error);
    }
  };
  // Held until the exports are written, so that an interrupt leaves either every file as it was or
  // every file whole.
  InterruptScope interrupts;
  const auto interrupted = [&] {
    // Comes before interruptSignal() is asked, so that a signal still pending is counted too.
    takePendingInterrupt();
    if (interruptSignal() == 0) {
      return false;
    }
    if (bar) {
      bar->update({});
    }
    err << "vantrel: interrupted by SIG" << sigabbrev_np(interruptSignal()) << "; no export was written\n";
    return true;
  };
  const auto result = runBench(settings, onProgress, onFailure);
  if (interrupted()) {
    // The shell's convention for a process ended by a signal: SIGINT, number 2, gives 130.
    return 128 + interruptSignal();
  }

  const auto after = machineContext();
  for (const auto& warning : changeWarnings(context, after)) {
    // Added to the context even with --quiet, which silences only the line on standard error; the
    // exports made from this context still receive the warning.
    context.warnings.push_back(warning);
    if (!options.quiet) {
      err << "vantrel: warning: " << warning << "\n";
    }
  }
  summary << benchSummary(result);
  if (settings.valgrind) {
    summary << instructionSummary(result);
  }
  // Built once and used twice: as the record for the comparison and as the content of
  // --export-json.
  const auto json = benchJson(result, context);
  std::optional<Comparison> comparison;
  if (baseline) {
    // This bench is read back from its own JSON, so the comparison sees the same kind of record as
    // `vantrel compare` would from the exported file. The std::get relies on benchJson writing
    // what readBenchRecord accepts, and throws if the two drift apart.
    auto record = std::get<BenchRecord>(readBenchRecord(json, "this bench"));
    comparison = compare(*baseline, record, verdicts);
    summary << "\n" << comparisonText(*comparison, *baseline, record, verdicts);
  }

  // Asked again because a signal may have come while the summary and the comparison were made.
  // This is the last point at which leaving keeps every export unwritten.
  if (interrupted()) {
    return 128 + interruptSignal();
  }
  bool written = true;
  // Takes a function that makes the content, so an export nobody asked for is never built. A
  // failed write is told and remembered, and the other exports are still tried.
  const auto write = [&](const std::string& option, const auto& content) {
    const auto it = exports.find(option);
    if (it == exports.end()) {
      return;
    }
    if (const auto cause = it->second.commit(content(), out); !cause.empty()) {
      err << "vantrel: " << cause << "\n";
      written = false;
    }
  };
  // The names here must match those in BenchOptions::exports letter for letter. One that differs
  // would find no open file, and its export would be skipped without a message.
  write("--export-json", [&] { return json.dump(2) + "\n"; });
  write("--export-gbench", [&] { return gbenchJson(result, context).dump(2) + "\n"; });
  write("--export-csv", [&] { return benchCsv(result); });
  write("--export-markdown", [&] { return benchMarkdown(result); });
  write("--export-html", [&] { return htmlReport(result, context, comparison); });
  write("--chart", [&] { return barChartSvg(result); });
  const bool regressed = options.verdicts.failOnRegression && comparison && comparison->anyRegression();
  // A failed warm-up is enough for the failure status, since anyFailed() looks at all runs.
  return result.anyFailed() || !written || regressed ? kExitFailure : 0;
}

// As with the bench options, an empty text means not given. minTime is handed on as typed, without
// a parse here, while the parser itself checks the range of repetitions.
struct ScaleOptions {
  std::vector<std::string> editions;
  std::string benchDir;
  std::string minTime;
  std::size_t repetitions = 1;
  std::string timeout = kDefaultTimeout;
  bool quiet = false;
  std::string json;
  std::string chart;
};

// Follows benchCommand in outline: the settings and export files come first, then the measuring,
// the summary and the exports. It has no baseline, takes no verdicts and holds no interrupts.
int scaleCommand(const ScaleOptions& options, const std::filesystem::path& twinDir, std::ostream& out,
                 std::ostream& err) {
  ScaleSettings settings;
  if (options.editions.empty()) {
    settings.editions.assign(editions().begin(), editions().end());
  }
  for (const auto& name : options.editions) {
    const auto edition = requireEdition(name);
    // Unlike in bench, an edition named twice is measured once, in the place of its first mention.
    if (std::ranges::find(settings.editions, edition.name, &Edition::name) == settings.editions.end()) {
      settings.editions.push_back(edition);
    }
  }
  settings.benchDir = options.benchDir.empty() ? twinDir / "bench" : std::filesystem::path(options.benchDir);
  settings.timeout = parseTimeout(options.timeout);
  settings.minTime = options.minTime;
  settings.repetitions = options.repetitions;

  std::vector<std::pair<std::string, std::string>> named;
  // The pairs give scale's two exports the shape sharedExportPath expects, so they get the same
  // check for a shared path as those of bench.
  for (const auto& [option, path] :
       {std::pair{"--export-json", options.json}, std::pair{"--chart", options.chart}}) {
    if (!path.empty()) {
      named.emplace_back(option, path);
    }
  }
  if (const auto shared = sharedExportPath(named); !shared.empty()) {
    throw UsageError{shared};
  }
  std::map<std::string, ExportFile> exports;
  bool toStandardOutput = false;
  for (const auto& [option, path] : named) {
    auto file = ExportFile::create(path);
    if (auto* cause = std::get_if<std::string>(&file)) {
      throw UsageError{*cause};
    }
    toStandardOutput = toStandardOutput || path == "-";
    exports.emplace(option, std::get<ExportFile>(std::move(file)));
  }
  // With an export on standard output, the summary must not mix with it.
  std::ostream& summary = toStandardOutput ? err : out;

  const auto context = machineContext();
  if (context.sanitized && !options.quiet) {
    err << "vantrel: this runner is a sanitizer build; its timings are for checking, not for comparing\n";
  }
  std::unique_ptr<ProgressBar> bar;
  if (!options.quiet && isatty(STDERR_FILENO)) {
    // There are no rounds here, so the bar is made for one run without warm-ups, and each update
    // passes round 0 and no warm-up.
    bar = std::make_unique<ProgressBar>(err, 1, 0, colourFor(STDERR_FILENO), terminalWidth(STDERR_FILENO));
  }
  const auto result = runScale(settings, [&](std::size_t done, std::size_t total, const std::string& what) {
    if (bar) {
      bar->update({done, total, what, 0, false});
    }
  });

  summary << scaleSummary(result);
  bool written = true;
  for (auto& [option, file] : exports) {
    // The map can hold only the two options named above, so whatever is not the JSON is the chart.
    // A third export would need a case of its own here, or it would be given the chart's content.
    const auto content =
        option == "--export-json" ? scaleJson(result, context).dump(2) + "\n" : scaleChartSvg(result);
    if (const auto cause = file.commit(content, out); !cause.empty()) {
      err << "vantrel: " << cause << "\n";
      written = false;
    }
  }
  return result.anyFailed() || !written ? kExitFailure : 0;
}

}  // namespace

// Found from the program's own file and not from the folder it was called in, so it also works
// when the shell finds vantrel through PATH. If the link cannot be read, the current folder takes
// the place of the program's.
std::filesystem::path defaultTwinDir() {
  std::error_code error;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  return (error ? std::filesystem::current_path() : self.parent_path()) / VANTREL_RELATIVE_TWIN_DIR;
}

// Declares the whole command line, parses it and runs the chosen command. The parser holds
// references to the option structs, so they are locals here that live through both the parse and
// the command. Output goes to the two streams given, and the return value is the exit status.
int runCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  CLI::App app{kDescription, "vantrel"};
  app.set_version_flag("--version", std::string("vantrel ") + VANTREL_VERSION);
  // No command at all is let through by the parser, so that the UsageError at the end can name the
  // five commands.
  app.require_subcommand(0, 1);
  // Lets --twin-dir stand after the command as well as before it: an option the command does not
  // know is passed up to the program. Subcommands take this setting over when they are created, so
  // it has to come before the first of them.
  app.fallthrough();
  std::string twinDir;
  // The environment variable counts only when the option is not on the command line. The text
  // stays empty if neither is given, and defaultTwinDir() then decides.
  app.add_option("--twin-dir", twinDir,
                 "Folder of the headless twins (default: ../libexec/vantrel beside vantrel)")
      ->envname("VANTREL_TWIN_DIR")
      ->check(kNotAnOption);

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
  pressCommandLine->add_option("--timeout", pressOptions.timeout, "Seconds the press may take")
      ->type_name("S")
      ->check(kNotAnOption)
      ->capture_default_str();

  BenchOptions benchOptions;
  auto* benchCommandLine = app.add_subcommand(
      "bench", "Bench the editions (all, or those named) side by side, in rounds of a shuffled order");
  benchCommandLine->footer(kBenchFooter);
  benchCommandLine->add_option("EDITION", benchOptions.editions,
                               "Editions to bench (default: all); one named twice runs twice, as two rows");
  // The pointer is kept, as is the one for --warmup, to ask after the parse whether the user gave
  // the option; its text alone cannot tell, because of the default.
  auto* runsOption =
      benchCommandLine
          ->add_option("--runs", benchOptions.runs,
                       "Measured runs per edition; with --target-precision the most (default " +
                           std::to_string(kRunsForPrecision) + " then)")
          ->type_name("N")
          ->check(kNotAnOption)
          ->capture_default_str();
  auto* warmupOption =
      benchCommandLine->add_option("--warmup", benchOptions.warmup, "Unmeasured runs per edition first")
          ->type_name("N")
          ->check(kNotAnOption)
          ->capture_default_str();
  benchCommandLine
      ->add_option("--target-precision", benchOptions.targetPrecision,
                   "Run until every compared median's 95% interval is within +-PCT percent of it")
      ->type_name("PCT")
      ->check(kNotAnOption);
  benchCommandLine->add_option("--min-runs", benchOptions.minRuns, "With --target-precision, the fewest runs")
      ->type_name("N")
      ->check(kNotAnOption)
      ->capture_default_str();
  benchCommandLine->add_option("--timeout", benchOptions.timeout, "Seconds one run may take")
      ->type_name("S")
      ->check(kNotAnOption)
      ->capture_default_str();
  benchCommandLine
      ->add_option("--seed", benchOptions.seed, "Seed of the order within each round (default: a fresh one)")
      ->type_name("N")
      ->check(kNotAnOption);
  benchCommandLine
      ->add_option("--pin", benchOptions.pin, "Run every twin on these processors, e.g. 2 or 2-3,6")
      ->type_name("CPUS")
      ->check(kNotAnOption);
  benchCommandLine
      ->add_option("--baseline", benchOptions.baseline,
                   "Compare with this earlier --export-json file, as vantrel compare does")
      ->type_name("OLD.json")
      ->check(kNotAnOption);
  addVerdictOptions(*benchCommandLine, benchOptions.verdicts);
  benchCommandLine->add_flag("--quiet,-q", benchOptions.quiet, "No progress or warnings on standard error");
  benchCommandLine->add_flag(
      "--references", benchOptions.references,
      "Also run the reference programs (reference-oop, reference-plain, reference-floor)");
  benchCommandLine->add_flag("--floor", benchOptions.floor,
                             "Also run the floor (reference-floor): one arena, names inline, index links");
  // Goes by position with BenchOptions::exports: the loop below takes the text at the same index.
  // A new export needs its line in both lists, at the same place.
  const char* const exportHelp[] = {"Write every run and the summaries as JSON (vantrel-bench.schema.json)",
                                    "Write Google Benchmark JSON, for its compare.py",
                                    "Write one CSV row per run",
                                    "Write Markdown tables",
                                    "Write a report as one self-contained HTML page",
                                    "Write a bar chart of the phases and the ratios as SVG"};
  for (std::size_t i = 0; i < benchOptions.exports.size(); ++i) {
    // Bound by reference, since the parser writes the path straight into this vector. The vector
    // must not grow or be moved between here and the parse.
    auto& [option, path] = benchOptions.exports[i];
    benchCommandLine->add_option(option, path, exportHelp[i])->type_name("FILE")->check(kNotAnOption);
  }

  // Each --allocator takes one value, split at commas. Otherwise, in "--allocator mimalloc
  // ostra-oop", the edition's name would be taken for a second allocator.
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

  CompareOptions compareOptions;
  auto* compareCommandLine = app.add_subcommand(
      "compare", "The changes from one --export-json file to another, with their verdicts");
  compareCommandLine->footer(kCompareFooter);
  compareCommandLine->add_option("OLD", compareOptions.before, "The earlier export")->required();
  compareCommandLine->add_option("NEW", compareOptions.after, "The later export")->required();
  addVerdictOptions(*compareCommandLine, compareOptions.verdicts);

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
  scaleCommandLine->add_option("--timeout", scaleOptions.timeout, "Seconds one benchmark process may take")
      ->type_name("S")
      ->check(kNotAnOption)
      ->capture_default_str();
  scaleCommandLine->add_flag("--quiet,-q", scaleOptions.quiet, "No progress on standard error");
  scaleCommandLine->add_option("--export-json", scaleOptions.json, "Write the figures as JSON")
      ->type_name("FILE")
      ->check(kNotAnOption);
  scaleCommandLine
      ->add_option("--chart", scaleOptions.chart,
                   "Write the lines of cost and memory per entry against the budget as SVG")
      ->type_name("FILE")
      ->check(kNotAnOption);

  try {
    app.parse(argc, argv);
  } catch (const CLI::Success& success) {
    // CLI11 throws this for --help and --version, and exit() prints the text and gives status 0.
    // Success derives from ParseError, so its handler has to stand before the general one.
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
      // Set only now because the counts are known after the parse; benchSettings depends on both
      // flags.
      benchOptions.runsGiven = runsOption->count() > 0;
      benchOptions.warmupGiven = warmupOption->count() > 0;
      return benchCommand(benchOptions, twins, out, err);
    }
    if (app.got_subcommand("compare")) {
      return compareCommand(compareOptions, out);
    }
    if (app.got_subcommand("scale")) {
      return scaleCommand(scaleOptions, twins, out, err);
    }
    // Reached when no command was given, and reported like any other bad input.
    throw UsageError{"a command is required: list, press, bench, compare or scale (see vantrel --help)"};
  } catch (const UsageError& error) {
    err << "vantrel: " << error.message << "\n";
    return kExitUsage;
  }
}

}  // namespace suite
