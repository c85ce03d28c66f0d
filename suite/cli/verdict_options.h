// How two benches are judged, for `compare` and `bench --baseline`.
#pragma once

#include <string>

#include "suite/analysis/comparison.h"

namespace CLI {
class App;
}

namespace suite {

struct VerdictOptions {
  std::string noiseThreshold = "2";
  std::string significance = "0.05";
  bool failOnRegression = false;

  CompareSettings settings() const;
};

void addVerdictOptions(CLI::App& command, VerdictOptions& options);

// The bench export at `path`; one that cannot be read is a UsageError.
ExportedBench requireExportedBench(const std::string& path);

}  // namespace suite
