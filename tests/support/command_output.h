// A shell command run to its end, for tests that look at what a built program writes or holds.
#pragma once

#include <string>

namespace support {

struct CommandOutput {
  int status = -1;   // as pclose gives it: 0 for a normal exit with status 0; -1 when it did not start
  std::string text;  // its standard output
};

CommandOutput RunCommand(const std::string& command);

}  // namespace support
