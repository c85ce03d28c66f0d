// The display on which the system's window calls act. The application framework attaches the display it
// runs on; until then, and after it is detached, the calls fail as they do for a window that does not
// exist.
#pragma once

#include "display/display.h"
#include "system/types.h"

// A device context: what a window is being painted on, for as long as the painting lasts.
struct HDC__ {
  display::Painter* painter = nullptr;
};

namespace system_calls {

void AttachDisplay(display::Display* display) noexcept;
display::Display* AttachedDisplay() noexcept;

// A window or control of the attached display, as the system's calls name it, and back.
HWND WindowHandle(display::Handle handle) noexcept;
display::Handle DisplayHandle(HWND window) noexcept;

}  // namespace system_calls
