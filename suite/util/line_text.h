// Lines of a child process's output, fit to quote in a one-line message.
#pragma once

#include <string>
#include <string_view>

namespace suite {

// `line` cut short and with its control characters escaped.
std::string excerpt(std::string_view line);

// The last non-empty line of what a child wrote to its error output, as an excerpt: why it failed.
std::string lastErrorLine(const std::string& errors);

}  // namespace suite
