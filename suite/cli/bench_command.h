// `vantrel bench [EDITION...]`: the editions side by side, in rounds of a shuffled order; the summary,
// the exports and, with a baseline, the comparison.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "suite/cli/record_command.h"
#include "suite/cli/usage.h"
#include "suite/cli/verdict_options.h"
#include "suite/run/bench.h"

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace suite {

struct BenchOptions {
  std::vector<std::string> editions;
  std::vector<std::string> editionFiles;  // --edition-file, each an edition run after those named
  std::size_t runs = 10;
  std::size_t warmup = 1;
  std::size_t minRuns = 5;
  std::optional<double> targetPrecision;   // percent
  std::vector<std::string> targetMetrics;  // --target-metric, by key
  std::size_t repeatInterfered = 0;
  double timeout = kDefaultTimeout;  // seconds
  std::optional<std::uint64_t> seed;
  std::string pin;
  std::string baseline;
  VerdictOptions verdicts;
  bool quiet = false;
  bool references = false;
  bool floor = false;
  bool runsGiven = false;
  bool minRunsGiven = false;
  // Each export's option and its file, in the order of benchExports().
  std::vector<std::pair<std::string, std::string>> exports;
  std::vector<std::string> allocators;
  std::string count;
  bool warmupGiven = false;
  HistoryOptions history;  // --record, --label, --history, --baseline-history
};

// The command on `app`, its options read into `options`, and the three options whose defaults depend on
// whether the user gave them.
struct BenchCommandLine {
  CLI::App* command;
  CLI::Option* runs;
  CLI::Option* warmup;
  CLI::Option* minRuns;
};
BenchCommandLine addBenchCommand(CLI::App& app, BenchOptions& options);

// The settings the options ask for; bad input is a UsageError.
BenchSettings benchSettings(const BenchOptions& options, const std::filesystem::path& twinDir);

int benchCommand(const BenchOptions& options, const std::filesystem::path& twinDir, std::ostream& out,
                 std::ostream& err);

}  // namespace suite
