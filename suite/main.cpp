#include <iostream>

#include "suite/cli/command_line.h"

int main(int argc, char** argv) {
  return suite::runCommandLine(argc, argv, std::cout, std::cerr);
}
