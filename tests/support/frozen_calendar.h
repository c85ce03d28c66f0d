// Linked into a test program, this replaces the C library's `time`, so that a test can hold the calendar
// clock at one second: every fill then seeds the generator alike. Outside a freeze it gives the real time.
#pragma once

#include <ctime>

namespace calendar {

// While it lives, time() gives `second`.
class Freeze {
 public:
  explicit Freeze(std::time_t second) noexcept;
  ~Freeze();
  Freeze(const Freeze&) = delete;
  Freeze& operator=(const Freeze&) = delete;
};

}  // namespace calendar
