/*
 * Keeps the process's one trace in static storage: a start resets the count, each reading made
 * while the trace is on takes the next slot, and the reader gets a view of the filled slots, not a
 * copy. Once the slots run out, further readings only raise the count.
 */
#include "foundation/clock_trace.h"

#include <sys/resource.h>

#include <array>

namespace foundation {
namespace {

constexpr std::int64_t kNanosPerSecond = 1000000000;
// The start steps by 4096 / 40 = 102 readings, 4080 bytes, so no step jumps over a whole page.
constexpr std::size_t kPageSize = 4096;

struct Trace {
  bool on = false;
  std::size_t made = 0;  // readings since the start, kept or not
  std::array<ClockReading, kClockTraceCapacity> readings;
};

Trace trace;

std::int64_t Nanos(const timespec& time) noexcept {
  return static_cast<std::int64_t>(time.tv_sec) * kNanosPerSecond + time.tv_nsec;
}

// 2 s and 5 us give 2000005000.
std::int64_t Nanos(const timeval& time) noexcept {
  return static_cast<std::int64_t>(time.tv_sec) * kNanosPerSecond +
         static_cast<std::int64_t>(time.tv_usec) * 1000;
}

}  // namespace

void StartClockTrace() noexcept {
  // Each page of the readings is written once now, so that none first faults in during a timed phase.
  for (std::size_t i = 0; i < trace.readings.size(); i += kPageSize / sizeof(ClockReading)) {
    *static_cast<volatile std::int64_t*>(&trace.readings[i].ns) = 0;
  }
  // Old readings stay in the array; the zero count hides them.
  trace.made = 0;
  trace.on = true;
}

void StopClockTrace() noexcept {
  trace.on = false;
}

bool ClockTraceOn() noexcept {
  return trace.on;
}

ClockTrace RecordedClockTrace() noexcept {
  // 1030 readings made give 1024 kept and 6 lost.
  const std::size_t kept = trace.made < trace.readings.size() ? trace.made : trace.readings.size();
  return {std::span<const ClockReading>(trace.readings.data(), kept), trace.made - kept};
}

void TraceClockReading(const timespec& monotonic) noexcept {
  if (!trace.on) {
    return;
  }
  const std::size_t index = trace.made++;
  if (index >= trace.readings.size()) {
    return;
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  timespec done{};
  clock_gettime(CLOCK_MONOTONIC, &done);
  // CPU time, faults and switches are running totals, so a phase's share is the difference between
  // two readings.
  trace.readings[index] = {Nanos(monotonic), Nanos(done), Nanos(usage.ru_utime) + Nanos(usage.ru_stime),
                           usage.ru_minflt + usage.ru_majflt, usage.ru_nivcsw};
}

}  // namespace foundation
