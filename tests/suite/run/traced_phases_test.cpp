#include "suite/run/traced_phases.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <variant>

#include "tests/suite/run/road_trace.h"

namespace suite {
namespace {

using testing::RoadShape;
using testing::roadTrace;

TracedPhases phasesOf(const ClockTrace& trace) {
  auto traced = tracedPhases(trace);
  if (const auto* cause = std::get_if<std::string>(&traced)) {
    ADD_FAILURE() << *cause;
    return {};
  }
  return std::get<TracedPhases>(traced);
}

TEST(TracedPhases, SumsEachPhaseOverThePassesByTheRoad) {
  const RoadShape shape;
  const ClockTrace trace = roadTrace(shape);
  ASSERT_EQ(trace.readings.size(), 62u);
  const TracedPhases phases = phasesOf(trace);
  EXPECT_EQ(phases.passes, 10u);
  // Each phase from its first reading's counters to its last reading's clock: the counters' cost lies
  // outside it. The total runs over everything between.
  const std::int64_t total = trace.readings.back().ns - trace.readings.front().doneNs;
  EXPECT_EQ(phases.nanos, (PhaseNanos{total, 40000000, 10000000, 130000000}));
  EXPECT_EQ(total, 10 * (3 * (2 * shape.readingNs + shape.gapNs) + 18000000));
  EXPECT_DOUBLE_EQ(phases.millis().construction, 40);
  EXPECT_DOUBLE_EQ(phases.millis().total, static_cast<double>(total) / 1e6);

  // The counters are read at the end of each reading; its own time on the processor counts towards the
  // phase it ends, and so towards the span between the phase's two counter readings, not to the time
  // off the processor.
  ASSERT_TRUE(phases.usage);
  const auto onCpu = [&](std::int64_t phaseNs) { return 10 * (phaseNs - shape.offCpuNs + shape.readingNs); };
  EXPECT_EQ(phases.usage->construction, (PhaseUsage{onCpu(4000000), 10 * shape.offCpuNs, 30, 10}));
  EXPECT_EQ(phases.usage->find, (PhaseUsage{onCpu(13000000), 10 * shape.offCpuNs, 30, 10}));
  EXPECT_EQ(phases.usage->destruction, (PhaseUsage{onCpu(1000000), 10 * shape.offCpuNs, 30, 10}));
  EXPECT_EQ(phases.usage->total,
            (PhaseUsage{total + shape.readingNs - 30 * shape.offCpuNs, 30 * shape.offCpuNs, 90, 30}));
}

TEST(TracedPhases, TakesAnyWholeNumberOfPasses) {
  const TracedPhases phases = phasesOf(roadTrace({.passes = 3}));
  EXPECT_EQ(phases.passes, 3u);
  EXPECT_EQ(phases.nanos.construction, 3 * 4000000);
}

// A twin that counts nothing and notes each reading once: the phases are the spans between its notes.
TEST(TracedPhases, ATraceWithoutCountersGivesTheSpansAlone) {
  const TracedPhases phases = phasesOf(roadTrace({.readingNs = 0, .counters = false}));
  EXPECT_EQ(phases.nanos.destruction, 10000000);
  EXPECT_FALSE(phases.usage);
}

// A phase whose CPU time, read to the microsecond, comes out above its span is off the processor for
// none of it, not for less than none.
TEST(TracedPhases, TimeOffTheProcessorIsNeverBelowNothing) {
  ClockTrace trace = roadTrace({.offCpuNs = 0});
  for (std::size_t i = 2; i < trace.readings.size(); ++i) {
    trace.readings[i].counters->cpuNs += 1000;
  }
  const TracedPhases phases = phasesOf(trace);
  EXPECT_EQ(phases.usage->construction.offCpuNs, 0);
  EXPECT_EQ(phases.usage->total.offCpuNs, 0);
}

struct RefusedCase {
  const char* name;
  std::function<void(ClockTrace&)> change;
  std::string cause;  // the refusal begins with this
};

void PrintTo(const RefusedCase& c, std::ostream* out) {
  *out << c.name;
}

class RefusesTrace : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusesTrace, NamingItsFault) {
  ClockTrace trace = roadTrace({});
  GetParam().change(trace);
  const auto traced = tracedPhases(trace);
  ASSERT_TRUE(std::holds_alternative<std::string>(traced));
  EXPECT_TRUE(std::get<std::string>(traced).starts_with(GetParam().cause)) << std::get<std::string>(traced);
}

const std::string kNotTheRoad = "its trace holds ";

INSTANTIATE_TEST_SUITE_P(
    Traces, RefusesTrace,
    ::testing::Values(
        RefusedCase{"Empty", [](ClockTrace& road) { road.readings.clear(); }, kNotTheRoad + "0 readings"},
        RefusedCase{"OneShort", [](ClockTrace& road) { road.readings.pop_back(); },
                    kNotTheRoad +
                        "61 readings, which is not a bench press's: one at the start, six a pass and "
                        "one at the end (62 for ten passes)"},
        RefusedCase{"OneTooMany", [](ClockTrace& road) { road.readings.push_back(road.readings.back()); },
                    kNotTheRoad + "63 readings"},
        RefusedCase{"NoPass", [](ClockTrace& road) { road.readings.resize(2); }, kNotTheRoad + "2 readings"},
        RefusedCase{"Lost",
                    [](ClockTrace& road) {
                      road.readings.resize(1024);
                      road.lost = 38;
                    },
                    "its trace lost 38 of its 1062 readings"},
        RefusedCase{"TwoReadingsSwapped",
                    [](ClockTrace& road) { std::swap(road.readings[7], road.readings[8]); },
                    "its trace is refused: reading 9 is out of order: made at "},
        RefusedCase{"MadeBeforeTheLastWasDone",
                    [](ClockTrace& road) { road.readings[5].ns = road.readings[4].doneNs - 1; },
                    "its trace is refused: reading 6 is out of order: made at "},
        RefusedCase{"DoneBeforeMade",
                    [](ClockTrace& road) { road.readings[3].doneNs = road.readings[3].ns - 1; },
                    "its trace is refused: reading 4 is out of order: done at "},
        RefusedCase{"CpuTimeGoesBack", [](ClockTrace& road) { road.readings[10].counters->cpuNs = 0; },
                    "its trace is refused: reading 11's CPU time went back from reading 10's"},
        RefusedCase{"FaultsGoBack", [](ClockTrace& road) { road.readings[10].counters->faults = 0; },
                    "its trace is refused: reading 11's page faults went back from reading 10's"},
        RefusedCase{"SwitchesGoBack",
                    [](ClockTrace& road) { road.readings.back().counters->involuntarySwitches = 0; },
                    "its trace is refused: reading 62's involuntary switches went back from reading 61's"},
        RefusedCase{"CountersOnSomeOnly", [](ClockTrace& road) { road.readings[20].counters.reset(); },
                    "its trace is refused: reading 21 has no counters and reading 1 has them"},
        RefusedCase{"CountersMissingAtTheStart", [](ClockTrace& road) { road.readings[0].counters.reset(); },
                    "its trace is refused: reading 2 has counters and reading 1 none"}),
    [](const auto& test) { return test.param.name; });

struct AgreementCase {
  const char* name;
  PhaseMillis reported;  // against the default road: 40, 130, 10 ms and its total
  double step;
  std::string cause;  // empty: they agree
};

void PrintTo(const AgreementCase& c, std::ostream* out) {
  *out << c.name;
}

class ChecksTheReport : public ::testing::TestWithParam<AgreementCase> {};

TEST_P(ChecksTheReport, AgainstTheTraceWithinItsClocksTick) {
  const TracedPhases phases = phasesOf(roadTrace({}));
  TimingReport report;
  report.exact = GetParam().reported;
  report.stepMillis = GetParam().step;
  const auto cause = disagreement(phases, report);
  if (GetParam().cause.empty()) {
    EXPECT_FALSE(cause) << *cause;
  } else {
    ASSERT_TRUE(cause);
    EXPECT_EQ(*cause, GetParam().cause);
  }
}

// The default road's total: 181.59 ms.
INSTANTIATE_TEST_SUITE_P(
    Reports, ChecksTheReport,
    ::testing::Values(
        AgreementCase{"TheSame", {181.59, 40, 10, 130}, 1, ""},
        AgreementCase{"RoundedToWholeMilliseconds", {182, 40, 10, 130}, 1, ""},
        // Ten spans of a millisecond clock may each lose up to a tick.
        AgreementCase{"NineTicksShortOverTenPasses", {181.59, 31, 10, 130}, 1, ""},
        AgreementCase{"BeyondTenTicks",
                      {181.59, 29, 10, 130},
                      1,
                      "its trace disagrees with its report: construction 40.000 ms traced, 29 ms reported, "
                      "further apart than the 10.070 ms its clock's tick and the readings' own time allow"},
        // The total is one span: one tick.
        AgreementCase{"TotalBeyondItsOneTick",
                      {184, 40, 10, 130},
                      1,
                      "its trace disagrees with its report: total 181.590 ms traced, 184 ms reported, "
                      "further apart than the 1.185 ms its clock's tick and the readings' own time allow"},
        AgreementCase{"AnotherPressAltogether",
                      {90, 20, 5, 65},
                      1,
                      "its trace disagrees with its report: construction 40.000 ms traced, 20 ms reported, "
                      "further apart than the 10.070 ms its clock's tick and the readings' own time allow"},
        // A report to the microsecond comes from a clock as fine: a tenth of a millisecond is too far.
        AgreementCase{"FineReportClose", {181.59, 40.04, 10, 130}, 0.001, ""},
        AgreementCase{
            "FineReportTooFar",
            {181.59, 40.1, 10, 130},
            0.001,
            "its trace disagrees with its report: construction 40.000 ms traced, 40.100 ms "
            "reported, further apart than the 0.080 ms its clock's tick and the readings' own time allow"}),
    [](const auto& test) { return test.param.name; });

// A reading held up inside its counters (preempted on a busy machine): the twin's clock was read at its
// note, the phase it begins is timed by the trace from its counters on, and everything after comes later
// by as much.
ClockTrace heldUp(ClockTrace trace, std::size_t reading, std::int64_t heldNs) {
  trace.readings[reading].doneNs += heldNs;
  for (std::size_t later = reading + 1; later < trace.readings.size(); ++later) {
    trace.readings[later].ns += heldNs;
    trace.readings[later].doneNs += heldNs;
  }
  return trace;
}

TEST(TracedPhases, CountsTheTimeTheReadingsAtEachSpansEndsTook) {
  const TracedPhases phases = phasesOf(heldUp(roadTrace({}), 1, 15000000));
  // Ten construction spans, each with a reading of 1.5 us at both ends, one of them held up 15 ms.
  EXPECT_EQ(phases.readingNanos.construction, 10 * 2 * 1500 + 15000000);
  EXPECT_EQ(phases.readingNanos.find, 10 * 2 * 1500);
  EXPECT_EQ(phases.readingNanos.total, 2 * 1500);
  EXPECT_EQ(phases.nanos.construction, 40000000);
}

struct HeldUpCase {
  const char* name;
  std::size_t reading;  // the reading held up, from 0
  std::int64_t heldNs;
  PhaseMillis reported;  // as the twin's clock, read at each reading's note, gives them
  std::string cause;     // empty: they agree
};

void PrintTo(const HeldUpCase& c, std::ostream* out) {
  *out << c.name;
}

class ChecksTheReportOfAHeldUpReading : public ::testing::TestWithParam<HeldUpCase> {};

TEST_P(ChecksTheReportOfAHeldUpReading, AllowingTheReadingsOwnTime) {
  const auto& c = GetParam();
  const TracedPhases phases = phasesOf(heldUp(roadTrace({}), c.reading, c.heldNs));
  TimingReport report;
  report.exact = c.reported;
  const auto cause = disagreement(phases, report);
  if (c.cause.empty()) {
    EXPECT_FALSE(cause) << *cause;
  } else {
    ASSERT_TRUE(cause);
    EXPECT_EQ(*cause, c.cause);
  }
}

// The default road: 181.59 ms in all, phases of 40, 10 and 130 ms.
INSTANTIATE_TEST_SUITE_P(
    Reports, ChecksTheReportOfAHeldUpReading,
    ::testing::Values(
        // The first reading held 5 ms: the report's total runs from its note, the trace's from its
        // counters, 5 ms further than one tick allows.
        HeldUpCase{"TheFirstReadingHeldUp", 0, 5000000, {187, 40, 10, 130}, ""},
        // A construction's first reading held 15 ms: further than ten ticks allow.
        HeldUpCase{"AConstructionReadingHeldUp", 1, 15000000, {197, 55, 10, 130}, ""},
        // A report off by more than the ticks and the readings together is still another press.
        HeldUpCase{"HeldUpAndStillTooFar",
                   1,
                   15000000,
                   {197, 80, 10, 130},
                   "its trace disagrees with its report: construction 40.000 ms traced, 80 ms reported, "
                   "further apart than the 25.070 ms its clock's tick and the readings' own time allow"},
        HeldUpCase{"TheFirstHeldUpAndTheTotalTooFar",
                   0,
                   5000000,
                   {190, 40, 10, 130},
                   "its trace disagrees with its report: total 181.590 ms traced, 190 ms reported, further "
                   "apart than the 6.185 ms its clock's tick and the readings' own time allow"}),
    [](const auto& test) { return test.param.name; });

}  // namespace
}  // namespace suite
