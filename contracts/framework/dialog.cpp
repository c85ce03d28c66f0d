/*
 * Turns a dialog template into a display window with its controls and runs it until a result is
 * set. DoModal calls Create, then RunModalLoop, and destroys the window on the way out. The
 * display's callbacks become messages to the dialog, and its message map leads IDOK and IDCANCEL
 * to OnOK and OnCancel, which call EndDialog. EndDialog and the loop share `result_`, `ended_` and
 * `running_`, so a dialog can also end before its loop starts.
 */
#include "framework/dialog.h"

#include <cassert>
#include <string_view>

#include "framework/application.h"
#include "system/display_connection.h"
#include "system/resources.h"

namespace framework {

namespace {

// x * numerator / denominator, rounded half away from zero, as the platform scales dialog units.
int MulDiv(int x, int numerator, int denominator) noexcept {
  // The product is widened first, since two ints can overflow an int. Adding half the denominator
  // away from zero does the rounding, as division truncates: 7 * 6 / 4 is 10.5, computed as 44 / 4
  // = 11, and -7 gives -11.
  const long long product = static_cast<long long>(x) * numerator;
  const long long half = denominator / 2;
  return static_cast<int>(product >= 0 ? (product + half) / denominator : (product - half) / denominator);
}

// Pixels from dialog units: four to the average character's width, eight to the line height.
class DialogUnits {
 public:
  explicit DialogUnits(display::Size base) noexcept : base_(base) {}
  display::Rect Map(short x, short y, short cx, short cy) const noexcept {
    // With a base of 6 by 13 pixels, a control of 50 by 14 units becomes 75 by 23 pixels.
    return {MulDiv(x, base_.width, 4), MulDiv(y, base_.height, 8), MulDiv(cx, base_.width, 4),
            MulDiv(cy, base_.height, 8)};
  }

 private:
  display::Size base_;
};

// The template's font: its point size at 96 pixels to the inch, as a character height.
display::Font DialogFont(const DialogTemplate& dialog) {
  display::Font font;
  if ((dialog.style & DS_SETFONT) != 0 && dialog.typeface != nullptr) {
    font.name = dialog.typeface;
    // 8 points give 768 / 72, rounded to 11, so the height is -11.
    font.height = -MulDiv(dialog.pointSize, 96, 72);
    font.bold = dialog.weight >= 700;
    font.italic = dialog.italic;
  }
  return font;
}

// The display has buttons and list boxes; a template with other controls is a fault of the program.
display::ControlKind KindOf(LPCSTR windowClass) noexcept {
  const std::string_view name(windowClass);
  assert((name == "BUTTON" || name == "LISTBOX") && "the display has buttons and list boxes");
  return name == "LISTBOX" ? display::ControlKind::ListBox : display::ControlKind::Button;
}

}  // namespace

const MessageMap* Dialog::ClassMessageMap() noexcept {
  // Both tables are static because the map only refers to the entries and callers keep the map's
  // address. OnOK and OnCancel are virtual, so these entries reach a derived class's overrides.
  static const MessageMapEntry entries[] = {RouteButtonClicked(IDOK, &Dialog::OnOK),
                                            RouteButtonClicked(IDCANCEL, &Dialog::OnCancel)};
  static const MessageMap map{Window::ClassMessageMap(), entries};
  return &map;
}

const MessageMap* Dialog::GetMessageMap() const {
  return ClassMessageMap();
}

Dialog::~Dialog() {
  DestroyWindow();
}

INT_PTR Dialog::DoModal() {
  if (!Create()) {
    return -1;
  }
  // The window goes however the run ends.
  struct Destroyer {
    Dialog& dialog;
    ~Destroyer() { dialog.DestroyWindow(); }
  } destroyer{*this};
  return RunModalLoop();
}

bool Dialog::Create() {
  const DialogTemplate* const dialog = system_calls::FindDialogTemplate(templateId_);
  Application* const application = GetApplication();
  // A dialog that already has a window is refused, so Create cannot replace a live one.
  if (dialog == nullptr || GetSafeHwnd() != nullptr || application == nullptr || !application->Connected()) {
    return false;
  }
  display::Display& display = application->Display();
  // Reset for each run, so a dialog object can be used again; -1 remains the result if the loop
  // stops without EndDialog.
  result_ = -1;
  ended_ = false;
  // A failure while making the window removes what was made and goes on to the caller. One raised
  // by OnInitDialog is reported here instead and becomes false, which DoModal turns into -1.
  try {
    MakeWindow(*dialog, display);
  } catch (...) {
    DestroyWindow();
    throw;
  }
  try {
    OnInitDialog();
  } catch (...) {
    ReportCaught();
    DestroyWindow();
    return false;
  }
  return true;
}

void Dialog::MakeWindow(const DialogTemplate& dialog, display::Display& display) {
  const display::Font font = DialogFont(dialog);
  const display::Size base = display.averageCharSize(font);
  const DialogUnits units(base);

  display::WindowParams window;
  window.className = "#32770";
  window.caption = dialog.caption == nullptr ? "" : dialog.caption;
  window.frame = units.Map(dialog.x, dialog.y, dialog.cx, dialog.cy);
  window.font = font;
  window.extent = display::Extent::Client;
  // Only a sizing frame lets the user resize a dialog; a modal frame alone is fixed.
  window.resizable = (dialog.style & WS_THICKFRAME) != 0;
  const display::Handle handle = display.createWindow(window);
  // Attached before any control is made, so that DestroyWindow can find the window if a later step
  // raises.
  Attach(system_calls::WindowHandle(handle));
  items_.reserve(dialog.items.size());

  int tabOrder = 0;
  for (const DialogItemTemplate& item : dialog.items) {
    display::ControlParams control;
    control.kind = KindOf(item.windowClass);
    control.className = item.windowClass;
    control.id = item.id;
    control.caption = item.text == nullptr ? "" : item.text;
    control.bounds = units.Map(item.x, item.y, item.cx, item.cy);
    control.tabOrder = tabOrder++;
    control.font = font;
    control.itemHeight = base.height;
    const display::Handle controlHandle = display.createControl(handle, control);
    items_.push_back({item.id, controlHandle});
    if (control.kind == display::ControlKind::Button) {
      const auto id = static_cast<WORD>(item.id);
      // The id is captured by value because `item` and `control` end with this pass of the loop.
      // All the handlers hold `this`, so the window must go before the dialog does; the destructor
      // sees to that.
      display.setClickHandler(controlHandle,
                              [this, id] { Deliver(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); });
    }
  }
  display.setCloseHandler(handle, [this] { Deliver(WM_CLOSE, 0, 0); });
  display.setPaintHandler(handle, [this](display::Painter& painter) { DeliverPaint(painter); });
  // The standard dialog keys: Escape sends IDCANCEL, Enter IDOK (the dialog has no default button).
  display.setDialogKeyHandler(handle, [this](display::DialogKey key) {
    const WORD id = key == display::DialogKey::Escape ? IDCANCEL : IDOK;
    Deliver(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
  });
}

INT_PTR Dialog::RunModalLoop() {
  if (GetSafeHwnd() == nullptr) {
    return -1;
  }
  // EndDialog called from OnInitDialog has already set the result, and there is no loop to quit,
  // so none is started.
  if (!ended_) {
    running_ = true;
    // Clears the flag even when the loop raises; otherwise a later EndDialog would call quit with
    // no loop of this dialog running.
    struct Stop {
      bool& running;
      ~Stop() { running = false; }
    } stop{running_};
    GetApplication()->Display().run(system_calls::DisplayHandle(GetSafeHwnd()));
  }
  return result_;
}

// May be called repeatedly: DoModal's guard and the destructor both do so. With no connected
// display only the dialog's own record of the window is cleared.
void Dialog::DestroyWindow() noexcept {
  if (GetSafeHwnd() == nullptr) {
    return;
  }
  Application* const application = GetApplication();
  if (application != nullptr && application->Connected()) {
    application->Display().destroy(system_calls::DisplayHandle(GetSafeHwnd()));
  }
  Attach(nullptr);
  items_.clear();
}

void Dialog::EndDialog(INT_PTR result) {
  result_ = result;
  ended_ = true;
  if (running_) {
    GetApplication()->Display().quit();
  }
}

bool Dialog::UpdateData(bool saveAndValidate) {
  DataExchange exchange(*this, saveAndValidate);
  DoDataExchange(&exchange);
  return true;
}

HWND Dialog::GetDlgItem(int id) const noexcept {
  // If two controls share an id, the first in template order is found.
  for (const Item& item : items_) {
    if (item.id == id) {
      return system_calls::WindowHandle(item.handle);
    }
  }
  return nullptr;
}

bool Dialog::OnInitDialog() {
  UpdateData(false);
  return true;
}

void Dialog::DoDataExchange(DataExchange*) {}

void Dialog::OnOK() {
  // The exchange comes first, so if it raises, the dialog stays open.
  UpdateData(true);
  EndDialog(IDOK);
}

void Dialog::OnCancel() {
  EndDialog(IDCANCEL);
}

void Dialog::OnClose() {
  // Sends the same command as Escape, so a derived class's own IDCANCEL entry covers closing too.
  SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
}

}  // namespace framework
