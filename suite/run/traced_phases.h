// A bench press's figures from the trace of its clock readings, taken by the press's own road: one
// reading at the start; six a pass, before and after its construction, its find and its destruction;
// one at the end. Each phase is summed over the passes in nanoseconds, from the reading that began it
// (once its counters were read) to the one that ended it; the total runs from the first to the last.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>

#include "suite/editions/timing_report.h"
#include "suite/run/clock_trace.h"

namespace suite {

using PhaseNanos = PhaseSums<std::int64_t>;

// What the process spent in one phase, summed over its passes, from the trace's counters.
struct PhaseUsage {
  std::int64_t cpuNs = 0;
  // The wall time not spent running (preempted, or waiting), over the span between the phase's two
  // counter readings; 0 where the CPU time, read to the microsecond, comes out longer.
  std::int64_t offCpuNs = 0;
  std::int64_t faults = 0;
  std::int64_t involuntarySwitches = 0;

  friend bool operator==(const PhaseUsage&, const PhaseUsage&) = default;
};

using PhaseUsages = PhaseSums<PhaseUsage>;

struct TracedPhases {
  std::size_t passes = 0;
  PhaseNanos nanos;
  // The time the readings at both ends of each span took, from their note to their counters' (doneNs -
  // ns), summed as `nanos` sums the spans: the twin's own clock was read somewhere within each reading,
  // so its figure for a span may be longer than the trace's by up to these.
  PhaseNanos readingNanos;
  std::optional<PhaseUsages> usage;  // when the trace carries the counters

  PhaseMillis millis() const;
};

// A press reads its clock once at the start, once at the end, and this many times a pass.
inline constexpr std::size_t kReadingsPerPass = 6;

// The figures of `trace`; a cause when it is no bench press's road: readings lost, a count that is not
// two and six a pass, a reading made before the one ahead of it was done, counters that go back or that
// only some readings carry.
std::variant<TracedPhases, std::string> tracedPhases(const ClockTrace& trace);

// The figures of a press from the trace events it wrote: none without one; a cause for more than one, or
// for a trace that tracedPhases refuses.
std::variant<std::optional<TracedPhases>, std::string> pressPhases(std::span<const ClockTrace> traces);

// Why `report` cannot be the press that `traced` timed: a sum further from the trace's than its clock's
// tick and the readings allow. Each sum of the report adds one span a pass (the total, one span), each
// read off a clock that counts in steps of the report's last digit, so it may be off by that step a
// span, and by the time the readings at its ends took (a reading held up in its counters, preempted on
// a busy machine, stretches the report's span and not the trace's); the report's clock (the calendar
// clock of the Ostra editions, say) may also run up to 0.1 % apart from the trace's. None when they
// agree.
std::optional<std::string> disagreement(const TracedPhases& traced, const TimingReport& report);

}  // namespace suite
