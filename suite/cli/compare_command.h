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
  std::string json;  // --export-json
};

CLI::App* addCompareCommand(CLI::App& app, CompareOptions& options);

// Reads "-" from standard input; writes the comparison to `out` (or, with an export there, to `err`).
int compareCommand(const CompareOptions& options, std::ostream& out, std::ostream& err);

}  // namespace suite
