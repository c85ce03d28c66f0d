#include "system/timer.h"

#include <chrono>
#include <cstdint>
#include <limits>
#include <thread>

#include <gtest/gtest.h>

#include "foundation/clock_trace.h"

namespace {

// Puts the clock back where it was, whatever the test does.
struct ShiftedTimer {
  explicit ShiftedTimer(DWORD shift) noexcept { system_calls::detail::ShiftTimer(shift); }
  ~ShiftedTimer() { system_calls::detail::ShiftTimer(0); }
  ShiftedTimer(const ShiftedTimer&) = delete;
  ShiftedTimer& operator=(const ShiftedTimer&) = delete;
};

TEST(TimerTest, CountsMillisecondsForward) {
  const DWORD start = timeGetTime();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  const DWORD elapsed = timeGetTime() - start;
  EXPECT_GE(elapsed, 30u);
  EXPECT_LT(elapsed, 60000u);
}

// Shifted so that the count passes 2^32 - 1 within a few milliseconds: the reading after the wrap is
// smaller, and the unsigned difference still gives the true interval.
TEST(TimerTest, IntervalsStayRightAcrossTheWrap) {
  const DWORD now = timeGetTime();
  const ShiftedTimer shifted(std::numeric_limits<DWORD>::max() - now - 4);
  const DWORD before = timeGetTime();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const DWORD after = timeGetTime();
  EXPECT_GT(before, std::numeric_limits<DWORD>::max() - 10);
  EXPECT_LT(after, before) << "the clock wrapped";
  EXPECT_GE(after - before, 20u);
  EXPECT_LT(after - before, 60000u);
}

// While a trace is on, each reading is traced with the very time it was counted from: the milliseconds
// of its nanoseconds, shifted as the clock is.
TEST(TimerTest, EachReadingIsTracedAtTheSameMoment) {
  const ShiftedTimer shifted(12345);
  foundation::StartClockTrace();
  const DWORD first = timeGetTime();
  std::this_thread::sleep_for(std::chrono::milliseconds(3));
  const DWORD second = timeGetTime();
  foundation::StopClockTrace();
  timeGetTime();
  const foundation::ClockTrace trace = foundation::RecordedClockTrace();
  ASSERT_EQ(trace.readings.size(), 2u);
  const auto millisOf = [](const foundation::ClockReading& reading) {
    return static_cast<DWORD>(static_cast<std::uint64_t>(reading.ns) / 1000000u) + 12345u;
  };
  EXPECT_EQ(millisOf(trace.readings[0]), first);
  EXPECT_EQ(millisOf(trace.readings[1]), second);
  EXPECT_GE(trace.readings[1].ns - trace.readings[0].doneNs, 3000000);
}

}  // namespace
