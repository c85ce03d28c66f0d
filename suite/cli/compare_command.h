// `vantrel compare OLD NEW`: the changes from one bench export to another, with their verdicts.
#pragma once

#include <iosfwd>
#include <string>

#include "suite/cli/verdict_options.h"

namespace CLI {
class App;
}

namespace suite {

struct CompareOptions {
  std::string before;
  std::string after;
  VerdictOptions verdicts;
};

CLI::App* addCompareCommand(CLI::App& app, CompareOptions& options);

int compareCommand(const CompareOptions& options, std::ostream& out);

}  // namespace suite
