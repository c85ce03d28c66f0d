/*
 * Turns the command line's verdict flags into comparison settings and into an exit status for rows
 * left out. addVerdictOptions binds the flags to the fields of a VerdictOptions, which CLI11 fills
 * while parsing, so that object must outlive the parse and settings() is of use only after it. Bad
 * input found after parsing leaves as a UsageError.
 */
#include "suite/cli/verdict_options.h"

#include <istream>

#include <CLI/CLI.hpp>

#include "suite/cli/command_line.h"
#include "suite/cli/terminal_feedback.h"
#include "suite/cli/usage.h"
#include "suite/export/saved_bench.h"

namespace suite {

CompareSettings VerdictOptions::settings() const {
  CompareSettings out;
  // Percent on the command line, a fraction in the settings: the default 2 becomes 0.02. The
  // significance is a fraction already.
  out.noiseThreshold = noiseThreshold / 100;
  out.significance = significance;
  for (const auto& match : matches) {
    const auto equals = match.find('=');
    // Exactly one '=' with text on both sides: "a=b" passes, while "ab", "=b", "a=" and "a=b=c"
    // are refused, so the split below never yields an empty name.
    if (equals == std::string::npos || equals == 0 || equals + 1 == match.size() ||
        match.find('=', equals + 1) != std::string::npos) {
      throw UsageError{"--match: \"" + match +
                       "\" is not OLD=NEW, a row of the old bench and one of the new"};
    }
    out.matches.emplace_back(match.substr(0, equals), match.substr(equals + 1));
  }
  out.gate = gate;
  return out;
}

void addVerdictOptions(CLI::App& command, VerdictOptions& options) {
  realNumber(command
                 .add_option("--noise-threshold", options.noiseThreshold,
                             "A change within +-PCT percent is no change")
                 ->type_name("PCT")
                 ->capture_default_str(),
             0, 100, "%");
  realNumber(command
                 .add_option("--significance", options.significance,
                             "A change whose p-value is this or more is no change")
                 ->type_name("P")
                 ->capture_default_str(),
             1e-6, 1);
  // One value per flag, so that a word after OLD=NEW is not swallowed as another pair; further
  // pairs repeat the flag.
  command
      .add_option("--match", options.matches,
                  "Compare the old bench's row OLD with the new bench's row NEW (repeatable), e.g. "
                  "ostra-oop+mimalloc=ostra-oop")
      ->type_name("OLD=NEW")
      ->allow_extra_args(false)
      ->check(notAnOption());
  // The comma splits one value into several keys: "destruction,wall" arrives as two entries.
  command
      .add_option("--gate", options.gate,
                  "The figures whose regression fails --fail-on-regression, e.g. destruction,wall (default: "
                  "every time, and with --count instructions every instruction count)")
      ->type_name("METRIC,...")
      ->allow_extra_args(false)
      ->delimiter(',')
      ->check(notAnOption());
  command.add_flag("--fail-on-regression", options.failOnRegression,
                   "Exit with status 3 when a gated figure regressed");
  command.add_flag(
      "--fail-on-missing", options.failOnMissing,
      "Exit with status 2 when a row of the old bench could not be compared: not in the new one, "
      "or without a successful run");
}

// The warnings come with or without --fail-on-missing; the flag changes only the status.
int tellNotCompared(const Comparison& comparison, const VerdictOptions& options, std::ostream& err) {
  const auto rows = comparison.notCompared();
  for (const auto& row : rows) {
    warn(row, err);
  }
  return options.failOnMissing && !rows.empty() ? kExitUsage : 0;
}

ExportedBench requireExportedBench(const std::string& path, std::istream& standardInput) {
  auto saved = take(readSavedBenchFile(path, standardInput));
  return comparedBench(saved.result, saved.context, std::move(saved.name));
}

}  // namespace suite
