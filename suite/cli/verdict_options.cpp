#include "suite/cli/verdict_options.h"

#include <CLI/CLI.hpp>

#include "suite/cli/option_values.h"
#include "suite/cli/usage.h"
#include "suite/export/bench_json_reader.h"

namespace suite {

CompareSettings VerdictOptions::settings() const {
  CompareSettings out;
  out.noiseThreshold = take(parseReal("--noise-threshold", noiseThreshold, 0, 100, "%")) / 100;
  out.significance = take(parseReal("--significance", significance, 1e-6, 1));
  return out;
}

void addVerdictOptions(CLI::App& command, VerdictOptions& options) {
  command
      .add_option("--noise-threshold", options.noiseThreshold, "A change within +-PCT percent is no change")
      ->type_name("PCT")
      ->check(notAnOption())
      ->capture_default_str();
  command
      .add_option("--significance", options.significance,
                  "A change whose p-value is this or more is no change")
      ->type_name("P")
      ->check(notAnOption())
      ->capture_default_str();
  command.add_flag("--fail-on-regression", options.failOnRegression,
                   "Exit with status 1 when a metric regressed");
}

ExportedBench requireExportedBench(const std::string& path) {
  auto read = readBenchFile(path);
  if (auto* cause = std::get_if<std::string>(&read)) {
    throw UsageError{*cause};
  }
  return std::get<ExportedBench>(std::move(read));
}

}  // namespace suite
