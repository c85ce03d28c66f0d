// What a desktop program says of itself before its window opens: its usage and version when asked, and
// where to go without a display. The editions read no command line; the platform answers these two
// requests for them, as a desktop toolkit does.
#pragma once

#include <string>
#include <string_view>

namespace display::detail {

// When the program's arguments (/proc/self/cmdline) hold --help, -h or --version, writes the usage or
// the version to standard output and ends the program with status 0; otherwise returns, and the window
// opens as ever, whatever else the arguments hold.
void AnswerHelpOrVersion();

// How to run this edition without a display: its headless twin pressed by the runner, and the twin's
// own path where it lies beside this program.
std::string WithoutDisplay();

// `text` as it may reach a terminal: each control character (C0, DEL, C1) and each byte of no valid UTF-8
// sequence as \xNN, and the backslash as \\, so that no value from the environment moves the cursor or
// retitles the terminal.
std::string Printable(std::string_view text);

// This program's name, printable.
std::string ProgramName();

}  // namespace display::detail
