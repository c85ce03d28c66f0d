// The desktop programs' display. On its own so that a program linking both displays takes just one.
#include "display/qt/qt_display.h"

namespace display {

std::unique_ptr<Display> connect() {
  return makeQtDisplay();
}

}  // namespace display
