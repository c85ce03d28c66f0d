// Real windows on Qt 6 Widgets.
#pragma once

#include <memory>

#include "display/display.h"

namespace display {

std::unique_ptr<Display> makeQtDisplay();

}  // namespace display
