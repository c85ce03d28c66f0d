// The runner's command line run in the test's own process: its exit status and what it wrote.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "suite/cli/command_line.h"

namespace suite::testing {

struct VantrelRun {
  int status;
  std::string out;
  std::string err;
};

// `vantrel` with these arguments.
inline VantrelRun runVantrel(const std::vector<std::string>& arguments) {
  std::vector<const char*> argv{"vantrel"};
  for (const auto& word : arguments) {
    argv.push_back(word.c_str());
  }
  std::ostringstream out;
  std::ostringstream err;
  const int status = runCommandLine(static_cast<int>(argv.size()), argv.data(), out, err);
  return {status, out.str(), err.str()};
}

}  // namespace suite::testing
