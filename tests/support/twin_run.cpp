/*
 * Runs one built helper program under the shell with a script as its standard input, then hands
 * back its status, raw text and parsed lines.
 */
#include "tests/support/twin_run.h"

#include <cstdio>
#include <fstream>

#include <gtest/gtest.h>

#include "tests/support/command_output.h"
#include "tests/support/protocol_lines.h"

namespace support {

TwinRun RunTwin(const std::string& buildDir, std::string_view program, const std::string& script) {
  const std::string twin = buildDir + "/libexec/vantrel/" + std::string(program);
  const std::string scriptFile = testing::TempDir() + std::string(program) + "_script.txt";
  // The temporary stream closes at the end of this statement, so the whole script is on disk
  // before the command reads it.
  std::ofstream(scriptFile) << script;
  CommandOutput output = RunCommand("'" + twin + "' < '" + scriptFile + "'");
  std::remove(scriptFile.c_str());
  TwinRun run{output.status, std::move(output.text), {}};
  run.lines = ParseLines(run.output);
  return run;
}

}  // namespace support
