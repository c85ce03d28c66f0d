// `vantrel scale [EDITION...]`: the cost per entry against the tree's budget, from each edition's
// microbenchmark program; of each edition of --edition-file too.
#pragma once

#include <cstddef>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include "suite/cli/usage.h"

namespace CLI {
class App;
}

namespace suite {

struct ScaleOptions {
  std::vector<std::string> editions;
  std::vector<std::string> editionFiles;  // --edition-file, each an edition measured after those named
  std::string benchDir;
  std::string minTime;  // seconds, as Google Benchmark is given them; empty: its own default
  std::size_t repetitions = 1;
  double timeout = kDefaultTimeout;  // seconds
  bool quiet = false;
  std::string json;
  std::string chart;
};

CLI::App* addScaleCommand(CLI::App& app, ScaleOptions& options);

int scaleCommand(const ScaleOptions& options, const std::filesystem::path& twinDir, std::ostream& out,
                 std::ostream& err);

}  // namespace suite
