// libvantrel_clock_trace.so's functions, recording nothing. Preloaded into a twin (LD_PRELOAD), these come
// before the trace library's own, so that the clocks' calls and the display's land here: the twin reads
// its clocks and calls them as it always does, but writes no trace, and the runner measures it from its
// report. Only for measuring what the trace costs; nothing ships it.
#include "foundation/clock_trace.h"

namespace foundation {

void StartClockTrace() noexcept {}

void StopClockTrace() noexcept {}

bool ClockTraceOn() noexcept {
  return false;
}

ClockTrace RecordedClockTrace() noexcept {
  return {};
}

void TraceClockReading(const timespec&) noexcept {}

}  // namespace foundation
