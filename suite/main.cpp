/*
 * Runs the command line on the standard streams; finishStandardOutput then settles the exit
 * status.
 */
#include <cstdio>
#include <iostream>

#include "suite/cli/command_line.h"
#include "suite/cli/standard_output.h"

int main(int argc, char** argv) {
  const int status = suite::runCommandLine(argc, argv, std::cout, std::cerr);
  return suite::finishStandardOutput(status, std::cout, stdout, std::cerr);
}
