// A dialog, made from a dialog template of the program's resources. Its window is sized and laid out
// from the template in dialog units, which become pixels from the dialog font's average character size
// on the display, rounded as the platform rounds them. Buttons become display buttons, list boxes
// display list boxes, in template order, which is also their tab order.
//
// The modal run (DoModal) makes the window, runs OnInitDialog, handles the display's messages until the
// dialog ends, then destroys the window. The framework's own handling: IDOK calls OnOK, IDCANCEL
// OnCancel; closing the window (WM_CLOSE) and Escape send IDCANCEL, Enter sends IDOK; OnOK and OnCancel
// end the dialog with their id.
#pragma once

#include <vector>

#include "display/display.h"
#include "framework/data_exchange.h"
#include "framework/window.h"
#include "system/dialog_template.h"
#include "system/types.h"

namespace framework {

class Dialog : public Window {
 public:
  explicit Dialog(int templateId) noexcept : templateId_(templateId) {}
  // Destroys the window, if it is still there.
  ~Dialog() override;

  // Returns the result the dialog ended with, or -1 when its window could not be made or its
  // initialisation raised.
  virtual INT_PTR DoModal();

  // The steps of DoModal. Create makes the window and its controls and runs OnInitDialog; false when the
  // template does not exist or OnInitDialog raised (reported; the window is then gone). RunModalLoop
  // handles messages until the dialog ends, and gives its result. DestroyWindow takes the window away.
  bool Create();
  INT_PTR RunModalLoop();
  void DestroyWindow() noexcept;

  // Ends the modal run with `result`.
  void EndDialog(INT_PTR result);
  // Runs DoDataExchange; true.
  bool UpdateData(bool saveAndValidate = true);
  // The control with that id, or none.
  HWND GetDlgItem(int id) const noexcept;

  static const MessageMap* ClassMessageMap() noexcept;

 protected:
  // Runs the data exchange (UpdateData(false)); true.
  virtual bool OnInitDialog();
  virtual void DoDataExchange(DataExchange* exchange);
  // Run UpdateData(true), then end the dialog with IDOK; end it with IDCANCEL.
  virtual void OnOK();
  virtual void OnCancel();
  void OnClose() override;

  const MessageMap* GetMessageMap() const override;

 private:
  struct Item {
    int id;
    display::Handle handle;
  };

  void MakeWindow(const DialogTemplate& dialog, display::Display& display);

  int templateId_;
  std::vector<Item> items_;
  INT_PTR result_ = -1;
  bool running_ = false;
  bool ended_ = false;
};

}  // namespace framework
