// Stand-ins for the headless twins: small shell scripts that speak the display's protocol, each written
// into a temporary folder under an edition's name.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace suite::testing {

// An Ostra report with these phase times, as the edition writes it.
std::string ostraReport(std::string_view total, std::string_view construction, std::string_view destruction,
                        std::string_view find);

// A JSON string literal of `text`, for a script's output line.
std::string jsonString(std::string_view text);

// What a fake twin does when pressed.
struct Behaviour {
  // Runs `commands` when pressed, then ends the press without a message box.
  static Behaviour pressDoes(std::string commands);
  // Shows `message` when pressed, after running `commands`.
  static Behaviour shows(std::string message, std::string commands = {});
  // Begins with `line` instead of the ready event.
  static Behaviour beginsWith(std::string line);

  // Shell commands run on "press", before anything is written; e.g. "exec sleep 30" or "kill -SEGV $$".
  std::string onPress;
  // The message box text shown on "press"; none when empty.
  std::string message;
  std::string messageKind = "information";
  // Written instead of the ready event when not empty.
  std::string firstLine;
};

class FakeTwinDir {
 public:
  FakeTwinDir();
  ~FakeTwinDir();
  FakeTwinDir(const FakeTwinDir&) = delete;
  FakeTwinDir& operator=(const FakeTwinDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

  // A twin that behaves as told.
  void add(std::string_view name, const Behaviour& behaviour);
  // A twin that is this script body, after "#!/bin/sh".
  void addScript(std::string_view name, std::string_view body);

 private:
  std::filesystem::path path_;
};

}  // namespace suite::testing
