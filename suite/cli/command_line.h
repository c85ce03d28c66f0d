// The runner's command line: list, press, bench, compare and scale.
#pragma once

#include <functional>
#include <iosfwd>

namespace suite {

// Exit statuses: 0 success, 1 a run or press failed, 2 bad input (and a comparison of nothing), 3 a
// regression under --fail-on-regression (kExitRegression), 128 + N a signal.
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// Runs the command line; what it prints goes to `out`, errors and progress to `err`.
int runCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

// Runs `command`; an exception that leaves it (out of memory, a fault of our own) ends it with one line
// on `err` and status 1, and what it printed to `out` so far is flushed, not lost.
int guarded(const std::function<int()>& command, std::ostream& out, std::ostream& err);

}  // namespace suite
