/*
 * Checks how a twin's trace event, parsed from JSON, becomes a ClockTrace, or a text that names
 * the first thing wrong with it. One test writes a trace as an event and reads it back, one reads
 * the smallest event that is accepted, and a table of faulty events fixes the exact wording of
 * each refusal.
 */
#include "suite/run/clock_trace.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

#include "tests/suite/run/road_trace.h"

namespace suite {
namespace {

using nlohmann::json;

TEST(ReadClockTrace, ReadsWhatTheTwinWrote) {
  const ClockTrace written = testing::roadTrace({});
  // A round trip: the readings must come back equal to those written, so writer and reader have to
  // agree on each field of a reading.
  const auto read = readClockTrace(json::parse(testing::traceEvent(written)));
  ASSERT_TRUE(std::holds_alternative<ClockTrace>(read)) << std::get<std::string>(read);
  EXPECT_EQ(std::get<ClockTrace>(read).readings, written.readings);
  EXPECT_EQ(std::get<ClockTrace>(read).lost, 0u);
}

// The least a twin in any language writes: each reading's time, once.
TEST(ReadClockTrace, ATimeAloneIsAReadingDoneAsItWasMade) {
  // Without "doneNs" a reading is done at its "ns", so 5 gives {5, 5} and no counters. The second
  // time is the largest signed 64-bit value and must still be accepted. The unknown keys "future"
  // and "other" are passed over.
  const auto read = readClockTrace(json::parse(
      R"({"event":"trace","readings":[{"ns":5},{"ns":9223372036854775807,"future":1}],"lost":3,"other":[]})"));
  ASSERT_TRUE(std::holds_alternative<ClockTrace>(read)) << std::get<std::string>(read);
  const auto& trace = std::get<ClockTrace>(read);
  // An assertion, not an expectation, because the lines below index both readings.
  ASSERT_EQ(trace.readings.size(), 2u);
  EXPECT_EQ(trace.readings[0], (ClockReading{5, 5, std::nullopt}));
  EXPECT_EQ(trace.readings[1].doneNs, 9223372036854775807);
  EXPECT_EQ(trace.lost, 3u);
}

struct FaultCase {
  const char* name;
  // Must be well-formed JSON: json::parse throws on anything else, before readClockTrace is
  // reached.
  const char* event;
  std::string cause;
};

void PrintTo(const FaultCase& c, std::ostream* out) {
  *out << c.name;
}

class RefusesTraceEvent : public ::testing::TestWithParam<FaultCase> {};

TEST_P(RefusesTraceEvent, WithItsCause) {
  const auto read = readClockTrace(json::parse(GetParam().event));
  ASSERT_TRUE(std::holds_alternative<std::string>(read));
  EXPECT_EQ(std::get<std::string>(read), GetParam().cause);
}

// Readings are numbered from 1 in the causes, so the 2 after a sound reading is "reading 2".
// TimeBeyondSixtyThreeBits is one more than the largest accepted time; the parser still holds it
// as an unsigned number, so the refusal is the reader's own. A key that is there with null is
// refused, unlike one left out.
INSTANTIATE_TEST_SUITE_P(
    Events, RefusesTraceEvent,
    ::testing::Values(
        FaultCase{"NoReadings", R"({"event":"trace"})", "no array \"readings\""},
        FaultCase{"ReadingsNotAnArray", R"({"event":"trace","readings":{}})", "no array \"readings\""},
        FaultCase{"ReadingNotAnObject", R"({"event":"trace","readings":[{"ns":1},2]})",
                  "reading 2: not an object"},
        FaultCase{"NoTime", R"({"event":"trace","readings":[{"doneNs":1}]})", "reading 1: no \"ns\""},
        FaultCase{"TimeAsText", R"({"event":"trace","readings":[{"ns":"1"}]})",
                  "reading 1: \"ns\" is not a whole number from 0"},
        FaultCase{"NegativeTime", R"({"event":"trace","readings":[{"ns":-1}]})",
                  "reading 1: \"ns\" is not a whole number from 0"},
        FaultCase{"FractionalTime", R"({"event":"trace","readings":[{"ns":1.5}]})",
                  "reading 1: \"ns\" is not a whole number from 0"},
        FaultCase{"TimeBeyondSixtyThreeBits", R"({"event":"trace","readings":[{"ns":9223372036854775808}]})",
                  "reading 1: \"ns\" is not a whole number from 0"},
        FaultCase{"DoneAsNull", R"({"event":"trace","readings":[{"ns":1,"doneNs":null}]})",
                  "reading 1: \"doneNs\" is not a whole number from 0"},
        FaultCase{"CountersApart", R"({"event":"trace","readings":[{"ns":1,"cpuNs":2,"faults":3}]})",
                  "reading 1: \"cpuNs\", \"faults\" and \"switches\" come together or not at all"},
        FaultCase{"NegativeCounter",
                  R"({"event":"trace","readings":[{"ns":1,"cpuNs":2,"faults":-3,"switches":0}]})",
                  "reading 1: \"faults\" is not a whole number from 0"},
        FaultCase{"LostAsText", R"({"event":"trace","readings":[],"lost":"none"})",
                  "\"lost\" is not a whole number from 0"}),
    [](const auto& test) { return test.param.name; });

}  // namespace
}  // namespace suite
