// The system's basic types, as its calls take and give them.
#pragma once

#include <cstdint>

using BOOL = int;
using UINT = unsigned int;
using LONG = std::int32_t;
using DWORD = std::uint32_t;
using WORD = std::uint16_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using INT_PTR = std::intptr_t;
using LPCSTR = const char*;

// Handles: opaque to the program. Windows and device contexts are those of the attached display
// (system/display_connection.h); icons and the instance are the program's own resources
// (system/resources.h).
struct HWND__;
using HWND = HWND__*;
struct HDC__;
using HDC = HDC__*;
struct HICON__;
using HICON = HICON__*;
struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;

struct RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};
