// Stand-ins for the headless twins: small shell scripts that speak the display's protocol, each written
// into a temporary folder under an edition's name.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace suite::testing {

// An Ostra report with these phase times, as the edition writes it.
std::string ostraReport(std::string_view total, std::string_view construction, std::string_view destruction,
                        std::string_view find);

// A JSON string literal of `text`, for a script's output line.
std::string jsonString(std::string_view text);

// The list box after a sound bench press of `passes` passes: the four search lines of each, some with a
// path and some without.
std::vector<std::string> soundSearchLines(std::size_t passes = 10);
// The list box after a sound listing press: a small tree, the root's line first, in the object designs'
// marker.
std::vector<std::string> soundListing();

// What a fake twin does when pressed.
struct Behaviour {
  // Runs `commands` when pressed, then ends the press without a message box.
  static Behaviour pressDoes(std::string commands);
  // Shows `message` when pressed, after running `commands`.
  static Behaviour shows(std::string message, std::string commands = {});
  // Begins with `line` instead of the ready event.
  static Behaviour beginsWith(std::string line);
  // Shows `message` when pressed and answers a read with `lines`, whichever button was pressed.
  static Behaviour lists(std::vector<std::string> lines, std::string message = {});
  // Shows `message` when pressed, and runs `onRead` and `onClose` before those replies.
  static Behaviour afterThePress(std::string message, std::string onRead, std::string onClose = {});

  // Shell commands run on "press", before anything is written; e.g. "exec sleep 30" or "kill -SEGV $$".
  std::string onPress;
  // Shell commands run on "read" and on "close", before their replies.
  std::string onRead;
  std::string onClose;
  // The message box text shown on "press"; none when empty.
  std::string message;
  std::string messageKind = "information";
  // Written instead of the ready event when not empty.
  std::string firstLine;
  // The list box's lines, as the twin writes them into JSON; none: the sound ones of the button pressed,
  // soundListing() after bCreateTree or 1005 and soundSearchLines() after any other.
  std::optional<std::vector<std::string>> lines;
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
