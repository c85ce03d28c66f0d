// The trace of a twin's clock readings, as its trace event carries it (docs/protocol.md): for each time
// the program read its clock during the press, the monotonic time of the reading and, when the twin
// counts them, the process's CPU time, page faults and involuntary context switches at that moment.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace suite {

struct ProcessCounters {
  std::int64_t cpuNs = 0;
  std::int64_t faults = 0;
  std::int64_t involuntarySwitches = 0;

  friend bool operator==(const ProcessCounters&, const ProcessCounters&) = default;
};

struct ClockReading {
  std::int64_t ns = 0;      // the monotonic clock as the program read its own
  std::int64_t doneNs = 0;  // the same clock once the counters were read; `ns` when the twin gave none
  std::optional<ProcessCounters> counters;

  friend bool operator==(const ClockReading&, const ClockReading&) = default;
};

struct ClockTrace {
  std::vector<ClockReading> readings;
  std::uint64_t lost = 0;  // readings the twin made but did not keep
};

// The trace of a trace event; a cause when the event is not one ("reading 3: \"ns\" is not a whole
// number of nanoseconds").
std::variant<ClockTrace, std::string> readClockTrace(const nlohmann::json& event);

}  // namespace suite
