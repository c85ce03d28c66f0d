// The component library's exceptions: made with a message text, raised, caught by class.
#pragma once

#include <exception>
#include <utility>

#include "components/text.h"

class Exception : public std::exception {
 public:
  explicit Exception(String message) noexcept : message_(std::move(message)) {}
  const String& Message() const noexcept { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  String message_;
};

// An index outside a list's items.
class EListError : public Exception {
 public:
  using Exception::Exception;
};

namespace components::detail {
// A text made at start-up: raising the lack of memory must not need memory.
const String& OutOfMemoryMessage() noexcept;
}  // namespace components::detail

// An allocation that could not be satisfied.
class EOutOfMemory : public Exception {
 public:
  EOutOfMemory() noexcept : Exception(components::detail::OutOfMemoryMessage()) {}
};

// A format that does not fit its arguments.
class EConvertError : public Exception {
 public:
  using Exception::Exception;
};
