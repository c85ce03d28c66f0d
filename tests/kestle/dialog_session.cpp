/*
 * Runs one dialog of the application from creation to teardown, so that tests can drive it and
 * read what it wrote. The display is connected to the application before the dialog is made, and
 * the dialog goes before the display is disconnected. Queries on the list and the handles need the
 * window, which is destroyed when the run ends; the output, read as one JSON value per line from
 * the session's own stream, stays available after that.
 */
#include "dialog_session.h"

#include <stdexcept>
#include <utility>

#include "display/headless/headless_display.h"
#include "framework/application.h"
#include "system/display_connection.h"

DialogSession::DialogSession(std::string script) : in_(std::move(script)) {
  Start(display::makeHeadlessDisplay(in_, out_));
}

DialogSession::DialogSession(std::unique_ptr<display::Display> display) {
  Start(std::move(display));
}

void DialogSession::Start(std::unique_ptr<display::Display> display) {
  framework::Application* const application = framework::GetApplication();
  if (application == nullptr) {
    throw std::runtime_error("no application object");
  }
  application->Connect(std::move(display));
  // A constructor that throws never reaches the destructor, so both ways of failing, a throw and a
  // false result, undo the connection here.
  bool made = false;
  try {
    dialog_ = std::make_unique<CVantrelDlg>();
    made = dialog_->Create();
  } catch (...) {
    dialog_.reset();
    application->Disconnect();
    throw;
  }
  if (!made) {
    dialog_.reset();
    application->Disconnect();
    throw std::runtime_error("the dialog could not be made: " + out_.str());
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
  // Set before the loop, so that a throw out of it does not make the destructor start the loop
  // again.
  ran_ = true;
  const INT_PTR result = dialog_->RunModalLoop();
  dialog_->DestroyWindow();
  return result;
}

std::vector<nlohmann::json> DialogSession::Output() const {
  std::vector<nlohmann::json> lines;
  std::istringstream text(out_.str());
  for (std::string line; std::getline(text, line);) {
    lines.push_back(nlohmann::json::parse(line));
  }
  return lines;
}

std::vector<nlohmann::json> DialogSession::Lines(const char* key, const std::string& value) const {
  std::vector<nlohmann::json> found;
  for (nlohmann::json& line : Output()) {
    // A line without the key counts as holding "", so an empty value matches it; a key that holds
    // something other than a string makes value() throw.
    if (line.value(key, "") == value) {
      found.push_back(std::move(line));
    }
  }
  return found;
}

std::vector<nlohmann::json> DialogSession::Events(const std::string& event) const {
  return Lines("event", event);
}

std::vector<nlohmann::json> DialogSession::Replies(const std::string& reply) const {
  return Lines("reply", reply);
}

std::vector<std::string> ReadLines(const nlohmann::json& reply) {
  return reply.at("lines").get<std::vector<std::string>>();
}
