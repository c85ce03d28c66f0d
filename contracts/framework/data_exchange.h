// Data exchange between a dialog and its objects: DoDataExchange is called with one of these by
// UpdateData.
#pragma once

#include "system/types.h"

namespace framework {

class Dialog;
class Window;

class DataExchange {
 public:
  DataExchange(Dialog& dialog, bool saveAndValidate) noexcept
      : dialog_(dialog), saveAndValidate_(saveAndValidate) {}

  Dialog& GetDialog() const noexcept { return dialog_; }
  // Whether the controls' data goes into the objects (true) or the objects' into the controls.
  bool IsSaving() const noexcept { return saveAndValidate_; }

 private:
  Dialog& dialog_;
  bool saveAndValidate_;
};

// Binds `control` to the dialog's control `id`, so that it stands for that control's window. A control
// bound once stays bound; an id the dialog has no control for is a fault of the program (asserted).
void BindControl(DataExchange* exchange, int id, Window& control);

}  // namespace framework
