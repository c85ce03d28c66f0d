// Texts from files and child processes, fit to print: valid UTF-8 with their control characters escaped,
// so that no byte of theirs moves the terminal's cursor, changes its state or makes one line two.
#pragma once

#include <string>
#include <string_view>

namespace suite {

// How a text is laid out on the terminal: as one line, or as the lines it holds (a message box's text).
enum class TextShape { Line, Lines };

// `text` as the terminal is to show it: its UTF-8 kept, every control character (C0, DEL, C1) and every
// byte that is no part of UTF-8 escaped as \xNN. As TextShape::Lines, its line feeds (with a carriage
// return before one) and tabs are kept. The one way for every text from outside to reach the terminal;
// what it gives it gives back unchanged.
std::string terminalText(std::string_view text, TextShape shape = TextShape::Line);

// `line` cut short and made a terminal text.
std::string excerpt(std::string_view line);

// The last non-empty line of what a child wrote to its error output, as an excerpt: why it failed.
std::string lastErrorLine(const std::string& errors);

}  // namespace suite
