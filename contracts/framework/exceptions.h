// The framework's exceptions. Each one's text is a constant, so raising one never needs memory.
#pragma once

#include <exception>

namespace framework {

class Exception : public std::exception {};

// An allocation that could not be satisfied: raised by the framework's allocation and by its string
// class.
class OutOfMemory : public Exception {
 public:
  const char* what() const noexcept override;
};

// Abandons the current command: the dispatch that catches it shows nothing. Raised after the program
// has told the user what went wrong.
class SilentAbort : public Exception {
 public:
  const char* what() const noexcept override;
};

}  // namespace framework
