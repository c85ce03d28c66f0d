// Messages sent to a window: the list-box and icon messages the dialogs use.
#pragma once

#include "system/types.h"

constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_ICONERASEBKGND = 0x0027;
constexpr UINT WM_QUERYDRAGICON = 0x0037;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_SETICON = 0x0080;
constexpr UINT LB_ADDSTRING = 0x0180;
constexpr UINT LB_RESETCONTENT = 0x0184;

// WM_COMMAND's wParam: the control id in the low word, the notification in the high word.
constexpr UINT BN_CLICKED = 0;
constexpr WORD LOWORD(WPARAM value) noexcept {
  return static_cast<WORD>(value & 0xFFFF);
}
constexpr WORD HIWORD(WPARAM value) noexcept {
  return static_cast<WORD>((value >> 16) & 0xFFFF);
}
constexpr WPARAM MAKEWPARAM(WORD low, WORD high) noexcept {
  return static_cast<WPARAM>(low) | (static_cast<WPARAM>(high) << 16);
}

// The ids of the standard dialog commands, and the results with which a dialog ends.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;

// The icon that WM_SETICON sets.
constexpr WPARAM ICON_SMALL = 0;
constexpr WPARAM ICON_BIG = 1;

constexpr LRESULT LB_OKAY = 0;
constexpr LRESULT LB_ERR = -1;
constexpr LRESULT LB_ERRSPACE = -2;

// Carries out `message` on `window` and returns its result:
//   LB_ADDSTRING     lParam: a NUL-terminated text, appended as the list box's last line. LB_OKAY (the
//                    index is not counted), LB_ERRSPACE when memory ran out, LB_ERR when the display
//                    refuses the window (one it does not know, or, on the Qt display, no list box).
//   LB_RESETCONTENT  removes every line of the list box; LB_OKAY, or LB_ERR.
//   WM_SETICON       lParam: an icon (LoadIconA), or none; it becomes the window's icon, big and small
//                    alike (the icon file holds every size, and the display picks one for each use). 0.
//   WM_ICONERASEBKGND  wParam: the device context of the window's painting; fills the minimised window's
//                    client area with its colour. 1 when erased, else 0.
// Any other message, and a window that does not exist, give 0. Never throws.
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept;
