/*
 * Takes the program's dialog through a whole session on a display. Both constructors lead to
 * Start, which connects the application and then makes the dialog; the destructor undoes this in
 * reverse. The application object is global, so sessions share it.
 */
#include "tests/support/dialog_session.h"

#include <stdexcept>
#include <utility>

#include "display/headless/headless_display.h"
#include "framework/application.h"
#include "system/display_connection.h"

namespace support {

DialogSession::DialogSession(std::string script) : SessionStreams(std::move(script)) {
  Start(display::makeHeadlessDisplay(In(), Out()));
}

DialogSession::DialogSession(std::unique_ptr<display::Display> display) : SessionStreams({}) {
  Start(std::move(display));
}

void DialogSession::Start(std::unique_ptr<display::Display> display) {
  framework::Application* const application = framework::GetApplication();
  if (application == nullptr) {
    throw std::runtime_error("no application object");
  }
  application->Connect(std::move(display));
  bool made = false;
  try {
    dialog_ = std::make_unique<CVantrelDlg>();
    made = dialog_->Create();
  } catch (...) {
    // Start runs inside a constructor, and a constructor that throws gets no destructor call, so
    // the dialog and the connection are undone here.
    dialog_.reset();
    application->Disconnect();
    throw;
  }
  if (!made) {
    dialog_.reset();
    application->Disconnect();
    throw std::runtime_error("the dialog could not be made: " + OutputText());
  }
}

DialogSession::~DialogSession() {
  if (!ran_) {
    Run();
  }
  dialog_.reset();
  framework::GetApplication()->Disconnect();
}

display::Display& DialogSession::Display() const {
  return framework::GetApplication()->Display();
}

std::vector<std::string> DialogSession::ListLines() const {
  return Display().lines(ControlHandle(1003));
}

display::Handle DialogSession::WindowHandle() const {
  return system_calls::DisplayHandle(dialog_->GetSafeHwnd());
}

display::Handle DialogSession::ControlHandle(int id) const {
  return system_calls::DisplayHandle(dialog_->GetDlgItem(id));
}

INT_PTR DialogSession::Run() {
  // Set before the loop, so that the destructor does not start it again if the loop throws.
  ran_ = true;
  const INT_PTR result = dialog_->RunModalLoop();
  // The window goes here, but the dialog object stays until the destructor, so Dialog() remains
  // valid after Run.
  dialog_->DestroyWindow();
  return result;
}

}  // namespace support
