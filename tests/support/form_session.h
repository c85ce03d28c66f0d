// A form of the component library's application, made in-process as a program's entry makes it, on a
// headless display (see display/headless/headless_display.h).
#pragma once

#include <istream>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "components/application.h"
#include "display/headless/headless_display.h"
#include "tests/support/protocol_lines.h"
#include "tests/support/session_streams.h"

namespace support {

// `F` is a program's main window class with a list box ListBox1 (TVTForm, TForm1).
template <class F>
class FormSession : public SessionStreams {
 public:
  // Initialises the application on a display that reads `script` and writes into this session, and
  // creates `form` (the program's own global, VTForm or Form1) from its description; throws
  // std::runtime_error when the form does not load. The script is read when the loop runs and when a
  // message box opens.
  explicit FormSession(F*& form, std::string script = {}) : SessionStreams(std::move(script)) {
    Start(form, In(), Out());
  }
  // The same on a display that reads `in` and writes `out`, which outlive the session; Output() then
  // holds nothing.
  FormSession(F*& form, std::istream& in, std::ostream& out) : SessionStreams({}) { Start(form, in, out); }
  // Runs the loop first if Run has not: the window and its tree are destroyed, the display let go.
  ~FormSession() {
    if (!ran_) {
      Run();
    }
  }
  FormSession(const FormSession&) = delete;
  FormSession& operator=(const FormSession&) = delete;

  F& Form() const noexcept { return *form_; }
  // ListBox1's lines as the display holds them.
  std::vector<std::string> ListLines() const {
    return Application->Display().lines(form_->ListBox1->Handle());
  }

  // Runs the message loop over the rest of the script; afterwards the window is gone.
  void Run() {
    ran_ = true;
    Application->Run();
    form_ = nullptr;
  }

 private:
  void Start(F*& form, std::istream& in, std::ostream& out) {
    Application->Initialize(display::makeHeadlessDisplay(in, out));
    Application->CreateForm(form);
    form_ = form;
    if (form_ == nullptr) {
      Run();
      throw std::runtime_error("the main form did not load: " + OutputText());
    }
  }

  F* form_ = nullptr;
  bool ran_ = false;
};

// Initialize, CreateForm of class F into `form`, Run, as a program's entry does; `prepare` runs after
// CreateForm. Returns every line the display wrote.
template <class F, class Prepare>
std::vector<nlohmann::json> RunSession(const std::string& script, F*& form, Prepare prepare) {
  std::istringstream in(script);
  std::ostringstream out;
  Application->Initialize(display::makeHeadlessDisplay(in, out));
  Application->CreateForm(form);
  prepare();
  Application->Run();
  return ParseLines(out.str());
}

template <class F>
std::vector<nlohmann::json> RunSession(const std::string& script, F*& form) {
  return RunSession(script, form, [] {});
}

}  // namespace support
