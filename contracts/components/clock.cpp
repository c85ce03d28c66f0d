#include "components/clock.h"

#include <cstdint>
#include <ctime>

#include "foundation/clock_trace.h"

namespace {

constexpr std::int64_t kMillisecondsPerDay = 86400000;
// 1970-01-01, the start of the system's calendar time, as a day count of TDateTime.
constexpr std::int64_t kUnixEpochDay = 25569;

}  // namespace

TDateTime Now() {
  // The trace's time is read before the calendar's, and its counters after: the instant this clock is
  // read then lies within its traced reading, however long the reading is held up.
  timespec monotonic{};
  const bool traced = foundation::ClockTraceOn();
  if (traced) {
    clock_gettime(CLOCK_MONOTONIC, &monotonic);
  }
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  if (traced) {
    foundation::TraceClockReading(monotonic);
  }
  tm local{};
  localtime_r(&now.tv_sec, &local);
  const std::int64_t milliseconds =
      (static_cast<std::int64_t>(now.tv_sec) + local.tm_gmtoff) * 1000 + now.tv_nsec / 1000000;
  // Floor division, so that days before 1970 still count the time of day forward.
  std::int64_t day = milliseconds / kMillisecondsPerDay;
  std::int64_t time_of_day = milliseconds % kMillisecondsPerDay;
  if (time_of_day < 0) {
    time_of_day += kMillisecondsPerDay;
    --day;
  }
  return static_cast<double>(day + kUnixEpochDay) + static_cast<double>(time_of_day) / kMillisecondsPerDay;
}
