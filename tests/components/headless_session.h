// Runs the application on a headless display fed with a script, and reads back what it wrote.
#pragma once

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "components/application.h"
#include "display/headless/headless_display.h"

namespace testing_support {

inline std::vector<nlohmann::json> ParseLines(const std::string& text) {
  std::vector<nlohmann::json> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) {
    lines.push_back(nlohmann::json::parse(line));
  }
  return lines;
}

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

}  // namespace testing_support
