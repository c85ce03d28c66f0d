// Traces of a bench press's road, made to measure, and their trace events as a twin writes them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "suite/run/clock_trace.h"

namespace suite::testing {

// A press on a clock that starts at 1 s: each phase of each pass takes its nanoseconds, of which
// `offCpuNs` off the processor; each reading takes `readingNs` from its note to its counters' (on the
// processor, the counters read at its end); `gapNs` passes on the processor between a pass's phases and
// between the passes.
struct RoadShape {
  std::size_t passes = 10;
  std::int64_t constructionNs = 4000000;
  std::int64_t findNs = 13000000;
  std::int64_t destructionNs = 1000000;
  std::int64_t offCpuNs = 20000;
  std::int64_t readingNs = 1500;
  std::int64_t gapNs = 50000;
  bool counters = true;
};

inline ClockTrace roadTrace(const RoadShape& shape) {
  ClockTrace trace;
  std::int64_t now = 1000000000;
  ProcessCounters counters{5000000, 200, 0};
  const auto read = [&] {
    ClockReading reading;
    reading.ns = now;
    now += shape.readingNs;
    counters.cpuNs += shape.readingNs;
    reading.doneNs = now;
    if (shape.counters) {
      reading.counters = counters;
    }
    trace.readings.push_back(reading);
  };
  const auto phase = [&](std::int64_t ns) {
    read();
    now += ns;
    counters.cpuNs += ns - shape.offCpuNs;
    counters.faults += 3;
    counters.involuntarySwitches += 1;
    read();
    now += shape.gapNs;
    counters.cpuNs += shape.gapNs;
  };
  read();
  for (std::size_t pass = 0; pass < shape.passes; ++pass) {
    phase(shape.constructionNs);
    phase(shape.findNs);
    phase(shape.destructionNs);
  }
  read();
  return trace;
}

// The trace event of `trace`, one line of JSON.
inline std::string traceEvent(const ClockTrace& trace) {
  nlohmann::json readings = nlohmann::json::array();
  for (const ClockReading& reading : trace.readings) {
    nlohmann::json out = {{"ns", reading.ns}, {"doneNs", reading.doneNs}};
    if (reading.counters) {
      out["cpuNs"] = reading.counters->cpuNs;
      out["faults"] = reading.counters->faults;
      out["switches"] = reading.counters->involuntarySwitches;
    }
    readings.push_back(out);
  }
  nlohmann::json event = {{"event", "trace"}, {"readings", readings}};
  if (trace.lost != 0) {
    event["lost"] = trace.lost;
  }
  return event.dump();
}

}  // namespace suite::testing
