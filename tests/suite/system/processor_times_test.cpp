#include "suite/system/processor_times.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <vector>

namespace suite {
namespace {

// A /proc/stat as Linux 6.1 writes it, cut short, with an older kernel's line without steal and guest.
constexpr const char* kProcStat =
    "cpu  4213751 38600 372421 1995469 1656 0 1553 1890 0 0\n"
    "cpu0 280193 2348 26904 131777 99 0 304 113 0 0\n"
    "cpu1 276547 3718 24794 136312 67 5 196 114 70 3\n"
    "cpu12 10 20 30 40000 50 60 70\n"
    "cpu3 7\n"
    "intr 123456789 9 0 0\n"
    "ctxt 987654321\n"
    "btime 1766000000\n"
    "processes 424242\n";

TEST(BusyTicks, AddsTheBusyFieldsOfEachProcessorLine) {
  const auto ticks = busyTicks(kProcStat);
  // The summary line and a line too short to hold idle are no processors.
  ASSERT_EQ(ticks.size(), 3u);
  EXPECT_EQ(ticks.at(0), 280193u + 2348 + 26904 + 0 + 304 + 113);
  // Guest time is inside user and nice already; I/O wait is idle.
  EXPECT_EQ(ticks.at(1), 276547u + 3718 + 24794 + 5 + 196 + 114);
  EXPECT_EQ(ticks.at(12), 10u + 20 + 30 + 60 + 70);
  EXPECT_TRUE(busyTicks("").empty());
}

TEST(ProcessorTicks, AddsEveryProcessorsBusyAndIdleTicks) {
  const auto ticks = processorTicks(kProcStat);
  EXPECT_EQ(ticks.processors, 3u);
  const std::uint64_t busy = (280193u + 2348 + 26904 + 0 + 304 + 113) +
                             (276547u + 3718 + 24794 + 5 + 196 + 114) + (10u + 20 + 30 + 60 + 70);
  EXPECT_EQ(ticks.busy, busy);
  // Idle and I/O wait count towards all, not busy.
  EXPECT_EQ(ticks.all, busy + (131777 + 99) + (136312 + 67) + (40000 + 50));
  EXPECT_EQ(processorTicks("").processors, 0u);
}

// A build that ended a second ago leaves a one-minute load average high; the ticks of the last half
// second show the processors idle.
TEST(BusyBetween, TheShareOfTheWindowTheProcessorsWorked) {
  const ProcessorTicks before{.busy = 1000, .all = 4000, .processors = 4};
  const auto busy = busyBetween(before, {.busy = 1150, .all = 4200, .processors = 4}, 0.01);
  ASSERT_TRUE(busy);
  EXPECT_DOUBLE_EQ(busy->processors, 3.0);  // 150 of 200 ticks, on 4 processors
  EXPECT_EQ(busy->of, 4u);
  EXPECT_DOUBLE_EQ(busy->seconds, 0.5);  // 50 ticks of each processor
  const struct {
    const char* why;
    ProcessorTicks after;
  } refused[] = {
      {"the clock did not move", {.busy = 1000, .all = 4000, .processors = 4}},
      {"a processor went offline", {.busy = 1100, .all = 4150, .processors = 3}},
      {"the counts went back", {.busy = 900, .all = 4200, .processors = 4}},
  };
  for (const auto& c : refused) {
    EXPECT_FALSE(busyBetween(before, c.after, 0.01)) << c.why;
  }
  EXPECT_FALSE(busyBetween({}, {}, 0.01));
}

TEST(BusyOver, SamplesThisMachineOverTheWindow) {
  const auto busy = busyOver(std::chrono::milliseconds(50));
  ASSERT_TRUE(busy);
  EXPECT_GE(busy->processors, 0);
  EXPECT_LE(busy->processors, busy->of);
  EXPECT_GT(busy->seconds, 0);
}

TEST(BusySeconds, ReadsThisMachinesProcessorsAndRefusesAMissingOne) {
  const std::vector<unsigned> first{0};
  const auto busy = busySeconds(first);
  ASSERT_TRUE(busy);
  EXPECT_GE(*busy, 0);
  EXPECT_EQ(busyTickSeconds(), 1.0 / static_cast<double>(sysconf(_SC_CLK_TCK)));
  const std::vector<unsigned> absent{0, 1u << 20};
  EXPECT_FALSE(busySeconds(absent));
}

}  // namespace
}  // namespace suite
