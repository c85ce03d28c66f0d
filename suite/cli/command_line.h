// The runner's command line: list, press, bench, compare and scale.
#pragma once

#include <iosfwd>

namespace suite {

// Exit statuses: 0 success, 1 a run or press failed, 2 bad input (and a comparison of nothing), 3 a
// regression under --fail-on-regression (kExitRegression), 128 + N a signal.
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// Runs the command line; what it prints goes to `out`, errors and progress to `err`.
int runCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace suite
