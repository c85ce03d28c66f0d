// How two benches are judged, for `compare` and `bench --baseline`.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "suite/analysis/comparison.h"

namespace CLI {
class App;
}

namespace suite {

// The exit status of a regression under --fail-on-regression: apart from a failed run (1) and bad input (2).
constexpr int kExitRegression = 3;

struct VerdictOptions {
  double noiseThreshold = 2;  // percent
  double significance = 0.05;
  std::vector<std::string> matches;  // "OLD=NEW"
  std::vector<std::string> gate;     // figure keys
  bool failOnRegression = false;
  bool failOnMissing = false;

  // The settings the options ask for; bad input is a UsageError.
  CompareSettings settings() const;
};

void addVerdictOptions(CLI::App& command, VerdictOptions& options);

// Warns of each row of the old bench the gate could not look at; under --fail-on-missing, the status that
// makes (kExitUsage: the gate could not look), else 0.
int tellNotCompared(const Comparison& comparison, const VerdictOptions& options, std::ostream& err);

// The bench export at `path`, or on standard input for "-"; one that cannot be read is a UsageError.
ExportedBench requireExportedBench(const std::string& path, std::istream& standardInput);

}  // namespace suite
