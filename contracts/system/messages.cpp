/*
 * Translates window messages into calls on the attached display. SendMessageA finds the display,
 * turns the window into a display handle and picks the call by message. Standard exceptions from
 * the display become result codes or are dropped, since callers expect no throw.
 */
#include "system/messages.h"

#include <exception>
#include <new>

#include "system/display_connection.h"
#include "system/icons.h"

namespace {

LRESULT ListBoxMessage(display::Display& display, display::Handle listBox, UINT message, LPARAM lParam) {
  try {
    if (message == LB_ADDSTRING) {
      const char* const text = reinterpret_cast<const char*>(lParam);
      // A null text is added as an empty line.
      display.addLine(listBox, text == nullptr ? "" : text);
    } else {
      display.clearLines(listBox);
    }
    return LB_OKAY;
  } catch (const std::bad_alloc&) {
    // This handler must come first, because std::bad_alloc is itself a std::exception and would
    // otherwise give LB_ERR.
    return LB_ERRSPACE;
  } catch (const std::exception&) {
    return LB_ERR;
  }
}

}  // namespace

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
  display::Display* const display = system_calls::AttachedDisplay();
  if (display == nullptr) {
    // List-box messages need LB_ERR here because 0 is LB_OKAY and would read as success.
    return message == LB_ADDSTRING || message == LB_RESETCONTENT ? LB_ERR : 0;
  }
  const display::Handle handle = system_calls::DisplayHandle(window);
  switch (message) {
    case LB_ADDSTRING:
    case LB_RESETCONTENT:
      return ListBoxMessage(*display, handle, message, lParam);
    case WM_SETICON: {
      const auto* const icon = reinterpret_cast<const HICON__*>(lParam);
      if (icon != nullptr) {
        try {
          display->setIcon(handle, icon->imageFile);
        } catch (const std::exception&) {
          // A window that does not exist, or an icon the display cannot read: the window keeps its icon.
        }
      }
      return 0;
    }
    case WM_ICONERASEBKGND: {
      const auto* const context = reinterpret_cast<const HDC__*>(wParam);
      // A device context made outside painting has no painter, so nothing is erased.
      if (context == nullptr || context->painter == nullptr) {
        return 0;
      }
      try {
        context->painter->eraseBackground();
      } catch (const std::exception&) {
        return 0;
      }
      return 1;
    }
    default:
      return 0;
  }
}
