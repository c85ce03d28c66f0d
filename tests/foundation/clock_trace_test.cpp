/*
 * Exercises the trace of clock readings, one recording shared by the whole process and reached
 * through free functions. Tests feed it made-up times where only the order or number of readings
 * matters, and real CLOCK_MONOTONIC times where a reading is compared with the moments around it.
 * Readings are kept only between a start and a stop. The recording can be looked at while the
 * trace is on or after a stop, and the next start empties it.
 */
#include "foundation/clock_trace.h"

#include <sys/mman.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <ctime>

namespace foundation {
namespace {

std::int64_t MonotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Splits nanoseconds into the two fields: 1500000000 becomes 1 s and 500000000 ns. A negative
// count would give a negative tv_nsec, so callers pass zero or more.
timespec At(std::int64_t ns) {
  return {static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
}

// As a clock traces its reading: CLOCK_MONOTONIC read just before.
void TraceReadingNow() {
  TraceClockReading(At(MonotonicNs()));
}

// Each test starts a trace of its own and leaves none on.
class ClockTraceTest : public ::testing::Test {
 protected:
  // Runs even when an ASSERT has left the test early, so the next test does not begin with the
  // trace on.
  void TearDown() override { StopClockTrace(); }
};

TEST_F(ClockTraceTest, RecordsNothingUntilStarted) {
  // Starting and stopping at once drops what an earlier test recorded; without it the check for an
  // empty recording would depend on the order of the tests.
  StartClockTrace();
  StopClockTrace();
  TraceReadingNow();
  TraceClockReading(At(5));
  EXPECT_FALSE(ClockTraceOn());
  EXPECT_TRUE(RecordedClockTrace().readings.empty());
}

TEST_F(ClockTraceTest, EachReadingNotesTheClocksTimeThenItsCountersAndTheTimeAgain) {
  StartClockTrace();
  EXPECT_TRUE(ClockTraceOn());
  // CLOCK_MONOTONIC does not run backwards, so before, the two readings with their end times, and
  // after must come out in that order.
  const std::int64_t before = MonotonicNs();
  TraceClockReading(At(before));
  TraceReadingNow();
  const std::int64_t after = MonotonicNs();
  StopClockTrace();
  const ClockTrace trace = RecordedClockTrace();
  ASSERT_EQ(trace.readings.size(), 2u);
  EXPECT_EQ(trace.lost, 0u);
  const ClockReading& given = trace.readings[0];
  const ClockReading& own = trace.readings[1];
  EXPECT_EQ(given.ns, before) << "the clock's own reading, as it was taken";
  EXPECT_GE(given.doneNs, given.ns);
  EXPECT_GE(own.ns, given.doneNs);
  EXPECT_GE(own.doneNs, own.ns);
  EXPECT_LE(own.doneNs, after);
  EXPECT_GT(given.cpuNs, 0);
  EXPECT_GE(own.cpuNs, given.cpuNs);
  EXPECT_GT(given.faults, 0) << "a process that has started has faulted its pages in";
  EXPECT_GE(own.faults, given.faults);
  EXPECT_GE(own.involuntarySwitches, given.involuntarySwitches);
}

// The counters are the process's own: work on the processor shows as CPU time, fresh pages as faults.
TEST_F(ClockTraceTest, TheCountersFollowTheProcesssWork) {
  constexpr std::size_t kPages = 64;
  constexpr std::size_t kPage = 4096;
  void* const memory =
      mmap(nullptr, kPages * kPage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(memory, MAP_FAILED);
  StartClockTrace();
  TraceReadingNow();
  for (std::size_t page = 0; page < kPages; ++page) {
    // One write in each page is enough to fault it in; volatile keeps the compiler from dropping
    // it.
    static_cast<volatile char*>(memory)[page * kPage] = 1;
  }
  TraceReadingNow();
  timespec cpu{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
  // The goal is set in CPU time, not elapsed time, so being switched out does not cut the work
  // short.
  const std::int64_t spinUntil = cpu.tv_sec * std::int64_t{1000000000} + cpu.tv_nsec + 20000000;
  do {
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
  } while (cpu.tv_sec * std::int64_t{1000000000} + cpu.tv_nsec < spinUntil);
  TraceReadingNow();
  StopClockTrace();
  munmap(memory, kPages * kPage);
  const ClockTrace trace = RecordedClockTrace();
  ASSERT_EQ(trace.readings.size(), 3u);
  EXPECT_GE(trace.readings[1].faults - trace.readings[0].faults, static_cast<std::int64_t>(kPages));
  // 20 ms on the processor, read to the microsecond.
  EXPECT_GE(trace.readings[2].cpuNs - trace.readings[1].cpuNs, 19990000);
  EXPECT_GE(trace.readings[2].doneNs - trace.readings[1].doneNs, 19990000);
}

TEST_F(ClockTraceTest, AStartEmptiesTheTraceAndAStopKeepsIt) {
  StartClockTrace();
  TraceClockReading(At(1));
  TraceClockReading(At(2));
  StopClockTrace();
  TraceClockReading(At(3));
  ASSERT_EQ(RecordedClockTrace().readings.size(), 2u);
  EXPECT_EQ(RecordedClockTrace().readings[1].ns, 2);
  StartClockTrace();
  EXPECT_TRUE(RecordedClockTrace().readings.empty());
  TraceClockReading(At(4));
  ASSERT_EQ(RecordedClockTrace().readings.size(), 1u);
  EXPECT_EQ(RecordedClockTrace().readings[0].ns, 4);
}

TEST_F(ClockTraceTest, ReadingsBeyondTheCapacityAreCountedNotKept) {
  StartClockTrace();
  // Each time is also the reading's index: the first kClockTraceCapacity are kept, and the last
  // five only add to lost.
  for (std::size_t i = 0; i < kClockTraceCapacity + 5; ++i) {
    TraceClockReading(At(static_cast<std::int64_t>(i)));
  }
  const ClockTrace trace = RecordedClockTrace();
  ASSERT_EQ(trace.readings.size(), kClockTraceCapacity);
  EXPECT_EQ(trace.readings.back().ns, static_cast<std::int64_t>(kClockTraceCapacity) - 1);
  EXPECT_EQ(trace.lost, 5u);
}

}  // namespace
}  // namespace foundation
