// Icons: loaded from the program's own resources, drawn on a device context.
#pragma once

#include <cstdint>
#include <span>

#include "system/types.h"

// An icon: an icon file of the program's resources, with every picture in it.
struct HICON__ {
  std::span<const std::uint8_t> imageFile;
};

// The name of the resource with the number `id`, as the resource calls take it.
inline LPCSTR MAKEINTRESOURCEA(int id) noexcept {
  return reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(static_cast<WORD>(id)));
}

// The icon resource `name` (a number made with MAKEINTRESOURCEA) of `instance`, the program's own
// (GetModuleHandleA(nullptr)); none when there is no such resource. Icons from resources are shared and
// live as long as the program: they are never destroyed.
HICON LoadIconA(HINSTANCE instance, LPCSTR name) noexcept;

// Draws the icon with its top left corner at x, y of the device context's window. The display draws the
// window's own icon (the one WM_SETICON gave it), which is the one a window draws when minimised. FALSE
// for no icon or no painting.
BOOL DrawIcon(HDC context, int x, int y, HICON icon) noexcept;
