// A dialog template: the dialog's frame, caption and font, and its items, positioned and sized in dialog
// units (a quarter of the font's average character width across, an eighth of its line height down).
#pragma once

#include <span>

#include "system/types.h"

constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
constexpr DWORD WS_TABSTOP = 0x00010000;
constexpr DWORD WS_EX_APPWINDOW = 0x00040000;
constexpr DWORD DS_FIXEDSYS = 0x0008;
constexpr DWORD DS_SETFONT = 0x0040;
constexpr DWORD DS_MODALFRAME = 0x0080;
constexpr DWORD BS_PUSHBUTTON = 0x0000;
constexpr DWORD LBS_NOTIFY = 0x0001;
constexpr DWORD LBS_SORT = 0x0002;
constexpr DWORD LBS_NOINTEGRALHEIGHT = 0x0100;

constexpr int FW_NORMAL = 400;
constexpr int DEFAULT_CHARSET = 1;

struct DialogItemTemplate {
  int id;
  LPCSTR windowClass;  // "BUTTON", "LISTBOX"
  LPCSTR text;
  short x;
  short y;
  short cx;
  short cy;
  DWORD style;
  DWORD exStyle = 0;
};

struct DialogTemplate {
  LPCSTR caption;
  short x;
  short y;
  short cx;
  short cy;
  DWORD style;
  DWORD exStyle;
  // The font, with DS_SETFONT.
  LPCSTR typeface;
  int pointSize;
  int weight = FW_NORMAL;
  bool italic = false;
  int charset = DEFAULT_CHARSET;
  // In tab order.
  std::span<const DialogItemTemplate> items = {};
};
