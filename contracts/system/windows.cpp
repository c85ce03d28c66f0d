/*
 * Forwards three window calls to the attached display, looked up afresh on each call. A missing
 * display or a thrown std::exception becomes 0, so callers learn of failure only through the
 * return value.
 */
#include "system/windows.h"

#include <exception>

#include "system/display_connection.h"

BOOL UpdateWindow(HWND window) noexcept {
  display::Display* const display = system_calls::AttachedDisplay();
  if (display == nullptr) {
    return 0;
  }
  try {
    display->updateNow(system_calls::DisplayHandle(window));
  } catch (const std::exception&) {
    return 0;
  }
  return 1;
}

BOOL IsIconic(HWND window) noexcept {
  display::Display* const display = system_calls::AttachedDisplay();
  if (display == nullptr) {
    return 0;
  }
  try {
    // 0 means either not minimised or failed; callers cannot tell the two apart.
    return display->isMinimized(system_calls::DisplayHandle(window)) ? 1 : 0;
  } catch (const std::exception&) {
    return 0;
  }
}

BOOL GetClientRect(HWND window, RECT* rect) noexcept {
  display::Display* const display = system_calls::AttachedDisplay();
  if (display == nullptr || rect == nullptr) {
    return 0;
  }
  try {
    // The size is fetched before `rect` is written, so a throw here leaves the caller's rectangle
    // as it was.
    const display::Size size = display->clientSize(system_calls::DisplayHandle(window));
    *rect = RECT{0, 0, size.width, size.height};
  } catch (const std::exception&) {
    return 0;
  }
  return 1;
}
