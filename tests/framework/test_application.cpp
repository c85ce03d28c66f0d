/*
 * Defines the application object that the tests share, its command routing and the test dialog's
 * template. Command 77 goes to a handler that counts its calls, so a test can tell that routing
 * reached it.
 */
#include "test_application.h"

#include "system/dialog_template.h"
#include "system/messages.h"
#include "system/resources.h"

TestApplication testApplication;

const framework::MessageMap* TestApplication::GetMessageMap() const {
  // Static, because the returned pointer is used after the call ends. The map also links to
  // Application's own, for commands not listed here.
  static const framework::MessageMapEntry entries[] = {
      framework::RouteCommand(77, 0, &TestApplication::OnSeventySeven)};
  static const framework::MessageMap map{framework::Application::ClassMessageMap(), entries};
  return &map;
}

namespace {

constexpr DWORD kButton = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;

constexpr DialogItemTemplate kItems[] = {
    {11, "LISTBOX", nullptr, 4, 40, 100, 80, WS_CHILD | WS_VISIBLE | WS_BORDER},
    {10, "BUTTON", "Press", 4, 4, 50, 14, kButton},
    {12, "BUTTON", "Fail", 60, 4, 50, 14, kButton},
    {13, "BUTTON", "Abort", 4, 22, 50, 14, kButton},
    {IDOK, "BUTTON", "OK", 60, 22, 50, 14, kButton},
};

constexpr DialogTemplate kDialog{.caption = "Test dialog",
                                 .x = 10,
                                 .y = 20,
                                 .cx = 120,
                                 .cy = 130,
                                 .style = WS_POPUP | WS_CAPTION | DS_SETFONT,
                                 .exStyle = 0,
                                 .typeface = "MS Shell Dlg",
                                 .pointSize = 8,
                                 .items = kItems};

// Pairs the template with kTestDialog, the id by which a test asks for it.
const system_calls::DialogResource dialog(kTestDialog, kDialog);

}  // namespace
