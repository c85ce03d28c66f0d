/*
 * Turns the clock readings of one press into time per phase and checks them against the figures
 * the press reported. pressPhases accepts at most one trace and hands it to tracedPhases, which
 * refuses lost, miscounted or disordered readings before it sums a span, so the arithmetic after
 * those checks relies on them. Sums stay in integer nanoseconds and become milliseconds only in
 * millis() and disagreement. Causes are returned as text, and a press without a trace is no fault
 * but an empty result.
 */
#include "suite/run/traced_phases.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <utility>

#include "suite/util/number_text.h"

namespace suite {

namespace {

constexpr double kNanosPerMilli = 1e6;
// How far apart two clocks may run: a calendar clock that the time service slews runs at most 0.05 %
// off the monotonic one.
constexpr double kClockRateSlack = 0.001;

// Counts from one for the reader: index 0 is "reading 1".
std::string readingName(std::size_t index) {
  return "reading " + std::to_string(index + 1);
}

// The first fault of the readings' order or counters, if any.
std::optional<std::string> orderFault(std::span<const ClockReading> readings) {
  for (std::size_t i = 0; i < readings.size(); ++i) {
    const auto& reading = readings[i];
    if (reading.doneNs < reading.ns) {
      return readingName(i) + " is out of order: done at " + std::to_string(reading.doneNs) +
             " ns, before it was made at " + std::to_string(reading.ns) + " ns";
    }
    if (reading.counters.has_value() != readings.front().counters.has_value()) {
      return readingName(i) + (reading.counters ? " has counters and reading 1 none"
                                                : " has no counters and reading 1 has them");
    }
    if (i == 0) {
      continue;
    }
    const auto& before = readings[i - 1];
    // Equal times pass: a reading may begin at the very nanosecond the one before it was done.
    if (reading.ns < before.doneNs) {
      return readingName(i) + " is out of order: made at " + std::to_string(reading.ns) + " ns, before " +
             readingName(i - 1) + " was done at " + std::to_string(before.doneNs) + " ns";
    }
    // Both dereferences hold because each reading up to this one has been found to match the first
    // in having counters or not.
    if (reading.counters) {
      const auto& now = *reading.counters;
      const auto& then = *before.counters;
      // Standing still is allowed, and when several counters went back only the first in this
      // order is named.
      const char* back = now.cpuNs < then.cpuNs                               ? "CPU time"
                         : now.faults < then.faults                           ? "page faults"
                         : now.involuntarySwitches < then.involuntarySwitches ? "involuntary switches"
                                                                              : nullptr;
      if (back != nullptr) {
        return readingName(i) + "'s " + back + " went back from " + readingName(i - 1) + "'s";
      }
    }
  }
  return std::nullopt;
}

// The moment the counters of `reading` were read, halfway through their reading: the CPU time between
// two readings is that of the span between these moments.
double countedAt(const ClockReading& reading) {
  return (static_cast<double>(reading.ns) + static_cast<double>(reading.doneNs)) / 2;
}

// Adds the span from `begin` to `end` to a phase.
void addSpan(const ClockReading& begin, const ClockReading& end, std::int64_t& wallNs,
             std::int64_t& readingNs, std::optional<PhaseUsage>& usage, double& countedSpan) {
  // The wall time leaves out both readings' own time, which goes to readingNs instead. With begin
  // at 100 to 110 ns and end at 500 to 520 ns, wallNs grows by 390, readingNs by 30 and
  // countedSpan by 510 - 105 = 405.
  wallNs += end.ns - begin.doneNs;
  readingNs += (begin.doneNs - begin.ns) + (end.doneNs - end.ns);
  // `usage` must already hold a value when the readings have counters; tracedPhases fills it
  // beforehand.
  if (begin.counters) {
    usage->cpuNs += end.counters->cpuNs - begin.counters->cpuNs;
    usage->faults += end.counters->faults - begin.counters->faults;
    usage->involuntarySwitches += end.counters->involuntarySwitches - begin.counters->involuntarySwitches;
    countedSpan += countedAt(end) - countedAt(begin);
  }
}

PhaseMillis inMillis(const PhaseNanos& nanos) {
  const auto ms = [](std::int64_t ns) { return static_cast<double>(ns) / kNanosPerMilli; };
  return {ms(nanos.total), ms(nanos.construction), ms(nanos.destruction), ms(nanos.find)};
}

struct Phase {
  std::int64_t PhaseNanos::*nanos;
  PhaseUsage PhaseUsages::*usage;
  std::size_t begins;  // the reading that begins it in a pass, counted from the pass's first
  const char* name;
};

// A phase's position here is also its index into the usage and countedSpans arrays of
// tracedPhases, whose one extra slot at the end is the total's.
constexpr std::array<Phase, 3> kPassPhases{{
    {&PhaseNanos::construction, &PhaseUsages::construction, 0, "construction"},
    {&PhaseNanos::find, &PhaseUsages::find, 2, "find"},
    {&PhaseNanos::destruction, &PhaseUsages::destruction, 4, "destruction"},
}};

}  // namespace

PhaseMillis TracedPhases::millis() const {
  return inMillis(nanos);
}

std::variant<TracedPhases, std::string> tracedPhases(const ClockTrace& trace) {
  const auto& readings = trace.readings;
  if (trace.lost != 0) {
    return "its trace lost " + std::to_string(trace.lost) + " of its " +
           std::to_string(readings.size() + trace.lost) + " readings";
  }
  // The minimum is tested first because the subtraction is unsigned and would wrap for fewer than
  // two readings. 62 readings pass: 60 is ten times six.
  if (readings.size() < 2 + kReadingsPerPass || (readings.size() - 2) % kReadingsPerPass != 0) {
    return "its trace holds " + std::to_string(readings.size()) +
           " readings, which is not a bench press's: one at the start, six a pass and one at the end (62 "
           "for ten passes)";
  }
  if (const auto fault = orderFault(readings)) {
    return "its trace is refused: " + *fault;
  }
  TracedPhases phases;
  phases.passes = (readings.size() - 2) / kReadingsPerPass;
  const bool counted = readings.front().counters.has_value();
  std::array<std::optional<PhaseUsage>, kPassPhases.size() + 1> usage;
  std::array<double, kPassPhases.size() + 1> countedSpans{};
  if (counted) {
    usage.fill(PhaseUsage{});
  }
  for (std::size_t pass = 0; pass < phases.passes; ++pass) {
    // Skips the reading at the start: pass 0 begins at index 1 and pass 1 at index 7, so the
    // destruction of pass 1 spans indexes 11 and 12.
    const std::size_t first = 1 + pass * kReadingsPerPass;
    for (std::size_t p = 0; p < kPassPhases.size(); ++p) {
      const auto& phase = kPassPhases[p];
      addSpan(readings[first + phase.begins], readings[first + phase.begins + 1], phases.nanos.*phase.nanos,
              phases.readingNanos.*phase.nanos, usage[p], countedSpans[p]);
    }
  }
  // Measured from end to end, not added up from the phases, so it also holds the time between
  // phases and the readings inside the press.
  addSpan(readings.front(), readings.back(), phases.nanos.total, phases.readingNanos.total, usage.back(),
          countedSpans.back());
  if (counted) {
    const auto finish = [&](std::size_t index) {
      PhaseUsage done = *usage[index];
      // A counted span of 405 ns with 300 ns of CPU time gives 105 ns off the CPU; with 1000 ns of
      // CPU time it gives 0, not a negative figure.
      done.offCpuNs = std::max<std::int64_t>(0, std::llround(countedSpans[index]) - done.cpuNs);
      return done;
    };
    PhaseUsages all;
    for (std::size_t p = 0; p < kPassPhases.size(); ++p) {
      all.*kPassPhases[p].usage = finish(p);
    }
    all.total = finish(kPassPhases.size());
    phases.usage = all;
  }
  return phases;
}

std::variant<std::optional<TracedPhases>, std::string> pressPhases(std::span<const ClockTrace> traces) {
  if (traces.empty()) {
    return std::nullopt;
  }
  if (traces.size() > 1) {
    return "wrote " + std::to_string(traces.size()) + " traces instead of one";
  }
  auto traced = tracedPhases(traces.front());
  if (auto* cause = std::get_if<std::string>(&traced)) {
    return std::move(*cause);
  }
  return std::optional(std::get<TracedPhases>(traced));
}

std::optional<std::string> disagreement(const TracedPhases& traced, const TimingReport& report) {
  const PhaseMillis tracedMillis = traced.millis();
  struct Sum {
    const char* name;
    double PhaseMillis::*field;
    std::size_t spans;
  };
  const std::array<Sum, 4> sums{{
      {"construction", &PhaseMillis::construction, traced.passes},
      {"find", &PhaseMillis::find, traced.passes},
      {"destruction", &PhaseMillis::destruction, traced.passes},
      {"total", &PhaseMillis::total, 1},
  }};
  const PhaseMillis readingMillis = inMillis(traced.readingNanos);
  // The digits of the step, so that the allowance reads as the report's own figures do.
  const int decimals = static_cast<int>(std::lround(std::max(0.0, -std::log10(report.stepMillis))));
  for (const auto& sum : sums) {
    const double fromTrace = tracedMillis.*sum.field;
    const double reported = report.exact.*sum.field;
    // For ten passes, a step of 1 ms, 0.02 ms of readings and 500 ms traced, the allowance is 10 +
    // 0.02 + 0.5 = 10.52 ms. The total gets one step however many passes there were.
    const double allowed = static_cast<double>(sum.spans) * report.stepMillis + readingMillis.*sum.field +
                           kClockRateSlack * fromTrace;
    // The difference counts in both directions, and one exactly as large as the allowance still
    // agrees.
    if (std::abs(reported - fromTrace) > allowed) {
      return "its trace disagrees with its report: " + std::string(sum.name) + " " + fixed(fromTrace, 3) +
             " ms traced, " + fixed(reported, decimals) + " ms reported, further apart than the " +
             fixed(allowed, 3) + " ms its clock's tick and the readings' own time allow";
    }
  }
  return std::nullopt;
}

}  // namespace suite
