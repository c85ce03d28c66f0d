// The display of the headless programs: the protocol on standard input and output. Kept apart from the
// display itself so that a program may link another display's connect instead.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "display/headless/headless_display.h"

namespace display {
namespace {

// With its output gone the program can report nothing more, so it ends at once, without unwinding
// through the handler that was writing.
[[noreturn]] void EndForLostOutput(int error) noexcept {
  std::cerr << program_invocation_short_name << ": cannot write to standard output: " << std::strerror(error)
            << '\n';
  std::_Exit(1);
}

}  // namespace

std::unique_ptr<Display> connect() {
  return makeHeadlessDisplay(std::cin, std::cout, EndForLostOutput);
}

}  // namespace display
