#include "system/timer.h"

#include <ctime>

#include "foundation/clock_trace.h"

namespace {

DWORD shiftMillis = 0;

}  // namespace

DWORD timeGetTime() noexcept {
  timespec now{};
  // Counts from boot and never steps back, as a multimedia clock must.
  clock_gettime(CLOCK_MONOTONIC, &now);
  foundation::TraceClockReading(now);
  const auto millis =
      static_cast<std::uint64_t>(now.tv_sec) * 1000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
  return static_cast<DWORD>(millis) + shiftMillis;
}

namespace system_calls::detail {

void ShiftTimer(DWORD shift) noexcept {
  shiftMillis = shift;
}

}  // namespace system_calls::detail
