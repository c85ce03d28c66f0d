/*
 * Runs a shell command through popen and gathers its output.
 */
#include "tests/support/command_output.h"

#include <cstdio>

namespace support {

CommandOutput RunCommand(const std::string& command) {
  CommandOutput output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    return output;
  }
  char buffer[4096];
  for (std::size_t read; (read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
    output.text.append(buffer, read);
  }
  // The output is read to its end first, since closing early could stop a command still writing.
  output.status = pclose(pipe);
  return output;
}

}  // namespace support
