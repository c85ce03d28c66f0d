/*
 * Drives a form in the test's own process through a headless display that reads a script from in_
 * and writes one JSON object per line to out_. The constructor creates the form, Run plays the
 * script, and Events and Replies filter what Output parses from the text written so far. ListLines
 * needs the live form, so it must be called before Run, which clears form_.
 */
#include "window_session.h"

#include <stdexcept>
#include <utility>

#include "components/application.h"
#include "display/headless/headless_display.h"

WindowSession::WindowSession(std::string script) : in_(std::move(script)) {
  Application->Initialize(display::makeHeadlessDisplay(in_, out_));
  Application->CreateForm(VTForm);
  form_ = VTForm;
  if (form_ == nullptr) {
    // The destructor does not run when the constructor throws, so the loop is run here.
    Application->Run();
    throw std::runtime_error("TVTForm did not load: " + out_.str());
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
  ran_ = true;
  Application->Run();
  form_ = nullptr;
}

std::vector<nlohmann::json> WindowSession::Output() const {
  std::vector<nlohmann::json> lines;
  std::istringstream text(out_.str());
  for (std::string line; std::getline(text, line);) {
    lines.push_back(nlohmann::json::parse(line));
  }
  return lines;
}

std::vector<nlohmann::json> WindowSession::Events(const std::string& event) const {
  std::vector<nlohmann::json> found;
  for (nlohmann::json& line : Output()) {
    if (line.value("event", "") == event) {
      found.push_back(std::move(line));
    }
  }
  return found;
}

std::vector<nlohmann::json> WindowSession::Replies(const std::string& reply) const {
  std::vector<nlohmann::json> found;
  for (nlohmann::json& line : Output()) {
    if (line.value("reply", "") == reply) {
      found.push_back(std::move(line));
    }
  }
  return found;
}

std::vector<std::string> ReadLines(const nlohmann::json& reply) {
  return reply.at("lines").get<std::vector<std::string>>();
}
