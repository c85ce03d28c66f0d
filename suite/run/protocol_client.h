// One press of one button in a fresh headless twin, through the display's line protocol.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "suite/run/clock_trace.h"

namespace suite {

struct MessageBox {
  std::string kind;  // "information" or "error"
  std::string title;
  std::string text;  // the bytes the edition wrote
};

struct PressResult {
  std::vector<std::string> lines;  // the list box after the press
  std::vector<MessageBox> messages;
  // The trace events, in the order written: the clock readings the press made before each message box.
  std::vector<ClockTrace> traces;
  // From sending the press to the arrival of the first message box.
  std::chrono::nanoseconds wallTime{0};
  long peakResidentKiB = 0;
  // Of the whole process.
  std::chrono::microseconds userTime{0};
  std::chrono::microseconds systemTime{0};
};

struct PressFailure {
  std::string cause;
  std::optional<int> exitCode;  // when the twin exited by itself
};

struct PressRequest {
  std::filesystem::path twin;
  std::string_view button;
  std::string_view listBox;
  std::chrono::milliseconds timeout;  // for the whole life of the process
  std::vector<unsigned> cpus = {};    // the processors the twin runs on; empty: any
  // "NAME=value" entries set for the twin over the runner's environment.
  std::vector<std::string> environment = {};
  // A program and its arguments that start the twin, given as their last argument; empty: the twin alone.
  std::vector<std::string> launcher = {};
  std::vector<std::string> arguments = {};  // the twin's own
};

// Starts the twin, presses the button, dismisses each message box, reads the list box and closes the
// twin. Anything unexpected (a refused command, output that is not the protocol, an early end, a crash,
// a non-zero exit, the timeout, an interrupt) makes the press fail with its cause; the process never
// outlives the call.
std::variant<PressResult, PressFailure> press(const PressRequest& request);

}  // namespace suite
