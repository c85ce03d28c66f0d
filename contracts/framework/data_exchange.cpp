/*
 * Gives a control object the window of a dialog's control once, so that repeated data exchanges
 * leave the binding as it is.
 */
#include "framework/data_exchange.h"

#include <cassert>

#include "framework/dialog.h"

namespace framework {

void BindControl(DataExchange* exchange, int id, Window& control) {
  if (control.GetSafeHwnd() != nullptr) {
    return;
  }
  const HWND item = exchange->GetDialog().GetDlgItem(id);
  assert(item != nullptr && "the dialog has a control with that id");
  control.Attach(item);
}

}  // namespace framework
