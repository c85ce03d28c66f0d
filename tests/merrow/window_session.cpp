/*
 * Drives the window through two string streams: the display reads commands from in_ and writes
 * protocol lines to out_. Form and ListLines need the living form, so they come before Run. The
 * output queries parse the whole of out_ anew at each call and work after Run too.
 */
#include "window_session.h"

#include <stdexcept>
#include <utility>

#include "components/application.h"
#include "components/headless_session.h"
#include "display/headless/headless_display.h"

WindowSession::WindowSession(std::string script) : in_(std::move(script)) {
  Application->Initialize(display::makeHeadlessDisplay(in_, out_));
  Application->CreateForm(Form1);
  form_ = Form1;
  // A constructor that throws never reaches the destructor, so the loop is run here, while both
  // streams still exist.
  if (form_ == nullptr) {
    Application->Run();
    throw std::runtime_error("TForm1 did not load: " + out_.str());
  }
}

WindowSession::~WindowSession() {
  if (!ran_) {
    Run();
  }
}

std::vector<std::string> WindowSession::ListLines() const {
  return Application->Display().lines(form_->ListBox1->Handle());
}

void WindowSession::Run() {
  // Set before the loop starts, so the destructor does not run it again if it throws.
  ran_ = true;
  Application->Run();
  form_ = nullptr;
}

std::vector<nlohmann::json> WindowSession::Output() const {
  return testing_support::ParseLines(out_.str());
}

std::vector<nlohmann::json> WindowSession::Lines(const char* key, const std::string& value) const {
  std::vector<nlohmann::json> found;
  for (nlohmann::json& line : Output()) {
    // A line without the key reads as "" and so matches no non-empty value.
    if (line.value(key, "") == value) {
      found.push_back(std::move(line));
    }
  }
  return found;
}

std::vector<nlohmann::json> WindowSession::Events(const std::string& event) const {
  return Lines("event", event);
}

std::vector<nlohmann::json> WindowSession::Replies(const std::string& reply) const {
  return Lines("reply", reply);
}

std::vector<std::string> ReadLines(const nlohmann::json& reply) {
  return reply.at("lines").get<std::vector<std::string>>();
}
