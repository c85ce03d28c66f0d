// A CVantrelDlg on a headless display that reads a script of protocol commands (see
// display/headless/headless_display.h) and writes into memory. The application object of the program
// (theApp) runs the session: it is connected to the display for the session's lifetime.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "display/display.h"
#include "kestle/dialog.h"
#include "tests/support/session_streams.h"

namespace support {

class DialogSession : public SessionStreams {
 public:
  // Connects the application to a headless display fed with `script`, or to `display` (which then reads
  // no script of this session), and makes the dialog's window; throws std::runtime_error when it cannot.
  explicit DialogSession(std::string script = {});
  explicit DialogSession(std::unique_ptr<display::Display> display);
  // Runs the modal loop first if Run has not; then destroys the window and disconnects the display.
  ~DialogSession();
  DialogSession(const DialogSession&) = delete;
  DialogSession& operator=(const DialogSession&) = delete;

  CVantrelDlg& Dialog() noexcept { return *dialog_; }
  display::Display& Display() const;
  // The list box's lines as the display holds them.
  std::vector<std::string> ListLines() const;
  // The dialog's window and its controls, as the display names them.
  display::Handle WindowHandle() const;
  display::Handle ControlHandle(int id) const;

  // Runs the modal loop over the rest of the script and returns the dialog's result; the window then goes.
  INT_PTR Run();

 private:
  void Start(std::unique_ptr<display::Display> display);

  std::unique_ptr<CVantrelDlg> dialog_;
  bool ran_ = false;
};

}  // namespace support
