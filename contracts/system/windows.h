// Questions and orders about one window of the attached display. A window that does not exist makes each
// call fail (FALSE), as does a call with no display attached.
#pragma once

#include "system/types.h"

// Paints what is pending in the window at once, without returning to the message loop.
BOOL UpdateWindow(HWND window) noexcept;
// Whether the window is minimised.
BOOL IsIconic(HWND window) noexcept;
// The client area: left and top 0, right and bottom its width and height. `rect` is left alone on
// failure.
BOOL GetClientRect(HWND window, RECT* rect) noexcept;
