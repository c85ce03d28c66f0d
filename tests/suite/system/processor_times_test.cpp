#include "suite/system/processor_times.h"

#include <gtest/gtest.h>

#include <unistd.h>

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
