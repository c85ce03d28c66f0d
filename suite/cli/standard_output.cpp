#include "suite/cli/standard_output.h"

#include <cerrno>
#include <cstring>
#include <ios>
#include <ostream>

#include "suite/cli/command_line.h"

namespace suite {

namespace {

// A word of the stream's own: non-zero once a failure to write it was told.
int toldIndex() {
  static const int index = std::ios_base::xalloc();
  return index;
}

}  // namespace

int finishStandardOutput(int status, std::ostream& out, std::FILE* file, std::ostream& err) {
  errno = 0;
  out.flush();
  // What is still buffered is written now, so errno tells why it failed, even after an earlier failure.
  const bool flushed = std::fflush(file) == 0;
  if (flushed && out && std::ferror(file) == 0) {
    return status;
  }
  if (out.iword(toldIndex()) != 0) {
    return status == 0 ? kExitFailure : status;
  }
  const int cause = errno;
  err << "vantrel: cannot write to standard output: " << (cause != 0 ? std::strerror(cause) : "write error")
      << "\n";
  return status == 0 ? kExitFailure : status;
}

void standardOutputFailureTold(std::ostream& out) {
  out.iword(toldIndex()) = 1;
}

}  // namespace suite
