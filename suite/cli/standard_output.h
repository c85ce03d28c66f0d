// What a command wrote to standard output must have arrived: a full disk or a closed pipe is a failure,
// not a success with the output lost.
#pragma once

#include <cstdio>
#include <iosfwd>

namespace suite {

// Flushes `out` and the C stream `file` beneath it. A failed write is told on `err` with its cause (once:
// not again when it was told already) and turns a status of 0 into kExitFailure; otherwise `status` is
// returned as it is.
int finishStandardOutput(int status, std::ostream& out, std::FILE* file, std::ostream& err);

// That a write to `out` failed and was told already, with its cause (an export to standard output).
void standardOutputFailureTold(std::ostream& out);

}  // namespace suite
