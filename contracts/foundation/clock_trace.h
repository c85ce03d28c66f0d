// The trace of a press's clock readings. Each time an edition's clock is read (the component library's
// Now, the system's timeGetTime) while a trace is on, the reading also notes, at the same moment, a
// monotonic time in nanoseconds and the process's CPU time, page faults and involuntary context switches;
// the headless display turns the trace on for each press and writes it out before a message box. The
// clocks' own values do not change.
//
// One trace per process: it lives in a shared library of its own, libvantrel_clock_trace.so, that the
// component library, the system's calls and the displays all load. The Ostra programs contain the
// component library, the Merrow programs load it, kestle-oop reads the system's clock through the
// framework, and every program contains its display: a trace linked into each of those would come in as
// many copies, and the display would write a trace that no clock had filled.
//
// The counters take one system call (getrusage), far dearer than the clock itself, so each reading
// notes the monotonic time twice: as the clock is read, and again once the counters are in. A phase
// from one reading to the next is timed from the second note of the first to the first note of the
// last, which leaves the counters' own cost outside it. The clock hands over its monotonic time, read
// as or just before it reads its own: the instant of its own reading then lies between the two notes,
// even when the reading is held up (preempted) on the way, and so each reading's span bounds how far
// the clock's own figures may stray from the trace's.
//
// Not thread-safe: the clocks are read on the program's one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <span>

namespace foundation {

struct ClockReading {
  std::int64_t ns = 0;      // CLOCK_MONOTONIC as the clock was read
  std::int64_t doneNs = 0;  // CLOCK_MONOTONIC once the counters below were read
  std::int64_t cpuNs = 0;   // the process's user and system time, read to the microsecond
  std::int64_t faults = 0;  // the process's page faults, minor and major
  std::int64_t involuntarySwitches = 0;
};

// A press makes 62 readings (one before its ten passes, six a pass, one after); a program of someone
// else's on these libraries may make more. Readings beyond these are counted, not kept.
inline constexpr std::size_t kClockTraceCapacity = 1024;

struct ClockTrace {
  std::span<const ClockReading> readings;  // valid until the next StartClockTrace
  std::size_t lost = 0;                    // readings made beyond the capacity
};

// Turns the trace on, emptied. Needs no memory: the readings' storage is the library's own.
void StartClockTrace() noexcept;
// Turns it off; the readings stay until the next start.
void StopClockTrace() noexcept;
bool ClockTraceOn() noexcept;
ClockTrace RecordedClockTrace() noexcept;

// A clock calls this once it has read the time, with CLOCK_MONOTONIC as it read it at or just before its
// own reading; it does nothing while the trace is off.
void TraceClockReading(const timespec& monotonic) noexcept;

}  // namespace foundation
