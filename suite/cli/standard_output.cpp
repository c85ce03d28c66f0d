#include "suite/cli/standard_output.h"

#include <cerrno>
#include <cstring>
#include <ostream>

#include "suite/cli/command_line.h"

namespace suite {

int finishStandardOutput(int status, std::ostream& out, std::FILE* file, std::ostream& err) {
  errno = 0;
  out.flush();
  // What is still buffered is written now, so errno tells why it failed, even after an earlier failure.
  const bool flushed = std::fflush(file) == 0;
  if (flushed && out && std::ferror(file) == 0) {
    return status;
  }
  const int cause = errno;
  err << "vantrel: cannot write to standard output: " << (cause != 0 ? std::strerror(cause) : "write error")
      << "\n";
  return status == 0 ? kExitFailure : status;
}

}  // namespace suite
