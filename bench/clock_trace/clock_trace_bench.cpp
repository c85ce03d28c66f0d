// What tracing a clock reading adds, in nanoseconds. Each of the editions' clocks is read with the trace
// off (what every reading costs outside a press: one call and one test more than the clock itself) and
// on (the counters' system call and two notes of the monotonic clock). Of the time a traced reading
// adds, only a little lies inside a phase: `inside_phase_ns` is the span that the runner times for an
// empty phase, from one reading's second note to the next reading's first, to set against the untraced
// reading's own time, the span of an empty phase timed by the clock alone.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>

#include "components/clock.h"
#include "foundation/clock_trace.h"
#include "system/timer.h"

namespace {

// Readings per trace, all kept.
constexpr std::size_t kBatch = foundation::kClockTraceCapacity;

template <auto Read>
void Untraced(benchmark::State& state) {
  foundation::StopClockTrace();
  for (auto _ : state) {
    benchmark::DoNotOptimize(Read());
  }
}

template <auto Read>
void Traced(benchmark::State& state) {
  std::int64_t inside = 0;
  std::int64_t phases = 0;
  while (state.KeepRunningBatch(kBatch)) {
    foundation::StartClockTrace();
    for (std::size_t i = 0; i < kBatch; ++i) {
      benchmark::DoNotOptimize(Read());
    }
    state.PauseTiming();
    const auto readings = foundation::RecordedClockTrace().readings;
    for (std::size_t i = 1; i < readings.size(); ++i) {
      inside += readings[i].ns - readings[i - 1].doneNs;
    }
    phases += static_cast<std::int64_t>(readings.size()) - 1;
    state.ResumeTiming();
  }
  foundation::StopClockTrace();
  state.counters["inside_phase_ns"] = static_cast<double>(inside) / static_cast<double>(phases);
}

BENCHMARK(Untraced<&timeGetTime>)->Name("Untraced/timeGetTime");
BENCHMARK(Traced<&timeGetTime>)->Name("Traced/timeGetTime");
BENCHMARK(Untraced<&Now>)->Name("Untraced/Now");
BENCHMARK(Traced<&Now>)->Name("Traced/Now");

}  // namespace
