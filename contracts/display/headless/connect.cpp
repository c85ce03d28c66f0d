// The display of the headless programs: the protocol on standard input and output. Kept apart from the
// display itself so that a program may link another display's connect instead.
#include <iostream>

#include "display/headless/headless_display.h"

namespace display {

std::unique_ptr<Display> connect() {
  return makeHeadlessDisplay(std::cin, std::cout);
}

}  // namespace display
