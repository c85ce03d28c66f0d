// Whether other work took the processor from a run while it timed its phases. The trace's counters tell
// how much of each phase's time the twin spent not running (preempted, or waiting): time that the
// phase's figure holds and the edition's work did not take.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "suite/run/bench.h"

namespace suite {

// A run is interfered with when one of its timed phases spent more than this share of its time off the
// processor: a quiet machine leaves well under a tenth of it, and a share this large already moves a
// phase further than the spread of its quiet runs...
inline constexpr double kInterferedShare = 0.01;
// ... and more than the counters can be off: they read the CPU time in microseconds, so each of a
// phase's ten spans may show up to two of them off the processor that were not.
inline constexpr std::int64_t kLeastOffProcessorNs = 20000;

struct Interference {
  std::string_view phase;  // "construction", "find" or "destruction"
  double share = 0;        // of its time spent off the processor
};

// The timed phase of `run` that spent the largest share of its time off the processor, when that is
// beyond kInterferedShare and kLeastOffProcessorNs; none otherwise, and for a run without the trace's
// counters (a twin that writes no trace, or one without them), which shows no evidence either way.
std::optional<Interference> interference(const RunRecord& run);

// "4.1% of its construction off the processor".
std::string interferenceText(const Interference& found);

}  // namespace suite
