// The runner's command line: list, press and bench.
#pragma once

#include <filesystem>
#include <iosfwd>

namespace suite {

// Exit statuses: 0 success, 1 a run or press failed, 2 bad input.
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// Runs the command line; what it prints goes to `out`, errors and progress to `err`.
int runCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

// Where the twins are: libexec/vantrel beside the bin/ folder of the running program.
std::filesystem::path defaultTwinDir();

}  // namespace suite
