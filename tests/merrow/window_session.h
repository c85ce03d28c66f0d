// The program's main window, created in-process on a headless display that reads a script of
// protocol commands (see display/headless/headless_display.h) and writes into memory.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "merrow/window.h"

class WindowSession {
 public:
  // Initialises the application on the display and creates Form1 from its description; throws
  // std::runtime_error when the form does not load. The script is read when the loop runs and when a
  // message box opens.
  explicit WindowSession(std::string script = {});
  // Runs the loop first if Run has not: the window and its tree are destroyed, the display let go.
  ~WindowSession();
  WindowSession(const WindowSession&) = delete;
  WindowSession& operator=(const WindowSession&) = delete;

  TForm1& Form() const noexcept { return *form_; }
  // ListBox1's lines as the display holds them.
  std::vector<std::string> ListLines() const;

  // Runs the message loop over the rest of the script; afterwards the window is gone.
  void Run();
  // Every protocol line written so far.
  std::vector<nlohmann::json> Output() const;
  // The events of one kind ("message", "ready") and the replies to one command ("read", "controls").
  std::vector<nlohmann::json> Events(const std::string& event) const;
  std::vector<nlohmann::json> Replies(const std::string& reply) const;

 private:
  // The protocol lines whose `key` holds `value`.
  std::vector<nlohmann::json> Lines(const char* key, const std::string& value) const;

  std::istringstream in_;
  std::ostringstream out_;
  TForm1* form_ = nullptr;
  bool ran_ = false;
};

// The lines of a "read" reply.
std::vector<std::string> ReadLines(const nlohmann::json& reply);
