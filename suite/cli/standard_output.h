// What a command wrote to standard output must have arrived: a full disk or a closed pipe is a failure,
// not a success with the output lost.
#pragma once

#include <cstdio>
#include <iosfwd>

namespace suite {

// Flushes `out` and the C stream `file` beneath it. A failed write is told on `err` with its cause and
// turns a status of 0 into kExitFailure; otherwise `status` is returned as it is.
int finishStandardOutput(int status, std::ostream& out, std::FILE* file, std::ostream& err);

}  // namespace suite
