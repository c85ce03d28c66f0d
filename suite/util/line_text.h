// Texts from files and child processes, fit to print: valid UTF-8 with their control characters escaped,
// so that no byte of theirs moves the terminal's cursor or changes its state.
#pragma once

#include <string>
#include <string_view>

namespace suite {

// `text` as valid UTF-8 (validUtf8) with every control character (C0, DEL, C1) escaped as \xNN.
std::string terminalText(std::string_view text);

// `line` cut short and made a terminal text.
std::string excerpt(std::string_view line);

// The last non-empty line of what a child wrote to its error output, as an excerpt: why it failed.
std::string lastErrorLine(const std::string& errors);

}  // namespace suite
