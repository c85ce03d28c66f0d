// The program's resources, carried inside it: dialog template 102 and icon group 128 (the icon file that
// tools/make_icon.py makes, embedded by the build). All stand in the German (Germany) language slot,
// 0x0407, as the version note (version.cpp) says.
#include "kestle/resources.h"

#include <cstddef>
#include <cstdint>
#include <span>

#include "system/dialog_template.h"
#include "system/resources.h"

namespace embedded {
extern const std::uint8_t kestle_icon[];
extern const std::size_t kestle_icon_size;
}  // namespace embedded

namespace {

constexpr DWORD kButtonStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;

constexpr DialogItemTemplate kItems[] = {
    {IDC_LIST, "LISTBOX", nullptr, 6, 64, 140, 198,
     WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT},
    {IDC_CREATE_TREE, "BUTTON", "bCreateTree (100 Entries)", 23, 15, 105, 14, kButtonStyle},
    {IDC_BENCH_CREATE, "BUTTON", "bBenchCreate (1 Mio Calls)", 22, 34, 105, 14, kButtonStyle},
};

constexpr DialogTemplate kDialog{
    .caption = "Kestle: Vantrel_OOP",
    .x = 0,
    .y = 0,
    .cx = 153,
    .cy = 269,
    .style = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX |
             DS_MODALFRAME | DS_SETFONT | DS_FIXEDSYS,
    .exStyle = WS_EX_APPWINDOW,
    .typeface = "MS Shell Dlg",
    .pointSize = 8,
    .weight = FW_NORMAL,
    .italic = false,
    .charset = DEFAULT_CHARSET,
    .items = kItems,
};

const system_calls::DialogResource dialog(IDD_VANTREL_DIALOG, kDialog);
const system_calls::IconResource icon(IDR_MAINFRAME,
                                      std::span(embedded::kestle_icon, embedded::kestle_icon_size));

}  // namespace
