/*
 * Holds the one attached display for the whole program and converts between display handles and
 * window handles.
 */
#include "system/display_connection.h"

namespace {

display::Display* attached = nullptr;

}  // namespace

namespace system_calls {

void AttachDisplay(display::Display* display) noexcept {
  attached = display;
}

display::Display* AttachedDisplay() noexcept {
  return attached;
}

HWND WindowHandle(display::Handle handle) noexcept {
  // The handle's number becomes the pointer's value, so an HWND must not be dereferenced.
  return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(handle));
}

display::Handle DisplayHandle(HWND window) noexcept {
  return static_cast<display::Handle>(reinterpret_cast<std::uintptr_t>(window));
}

}  // namespace system_calls
