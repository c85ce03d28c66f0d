/*
 * Checks the texts and limits by which the bench describes its machine and warns of what may
 * disturb the timings. The warning tests start from quietMachine(), which gives no warning, and
 * change a few fields, so whatever is reported comes from the change. One function judges a single
 * context, the other compares one from before with one from after. Given busy-processor samples,
 * both judge by these instead of the load average.
 */
#include "suite/system/machine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace suite {
namespace {

// The expected messages quote these values (8 processors, 3000 MHz, a load of 0.50), so a change
// here must be made there too.
MachineContext quietMachine() {
  MachineContext context;
  context.logicalCpus = 8;
  context.scalingGovernor = "performance";
  context.cpuMhz = 3000;
  context.loadAverage = {0.5, 0.4, 0.3};
  return context;
}

// The clock fields are written as they stand, not shifted by the offset: 21:47:05 in each row.
// With -59 the hours and minutes are both 0, so the sign has to come from the whole offset.
TEST(IsoDate, WritesTheOffsetWithItsSecondsWhenItHasThem) {
  const struct {
    long offset;
    const char* date;
  } cases[] = {
      {0, "2026-12-24T21:47:05+00:00"},
      {3600, "2026-12-24T21:47:05+01:00"},
      {-(3 * 3600 + 30 * 60), "2026-12-24T21:47:05-03:30"},
      {-(14 * 3600 + 59 * 60 + 59), "2026-12-24T21:47:05-14:59:59"},
      {14 * 3600 + 59 * 60 + 59, "2026-12-24T21:47:05+14:59:59"},
      {-59, "2026-12-24T21:47:05-00:00:59"},
  };
  for (const auto& c : cases) {
    std::tm local{};
    // std::tm counts years from 1900 and months from 0, so month 11 is December.
    local.tm_year = 2026 - 1900;
    local.tm_mon = 11;
    local.tm_mday = 24;
    local.tm_hour = 21;
    local.tm_min = 47;
    local.tm_sec = 5;
    local.tm_gmtoff = c.offset;
    EXPECT_EQ(isoDate(local), c.date) << c.offset;
  }
}

TEST(MachineWarnings, AGovernorOtherThanPerformanceAndAHighLoad) {
  EXPECT_TRUE(machineWarnings(quietMachine()).empty());
  // An empty governor gives no warning, although it differs from "performance" too.
  auto noScaling = quietMachine();
  noScaling.scalingGovernor.clear();
  EXPECT_TRUE(machineWarnings(noScaling).empty());
  auto busy = quietMachine();
  busy.scalingGovernor = "powersave";
  busy.loadAverage[0] = 6.5;
  EXPECT_EQ(
      machineWarnings(busy),
      (std::vector<std::string>{
          "the CPU frequency governor is \"powersave\", not \"performance\": the clock speed may change "
          "during the runs",
          "the load average is 6.50 on 8 processors: other programs compete with the twins for them"}));
}

// Sampled just before the runs, the processors' busy time decides, and the load average is only named.
TEST(MachineWarnings, JudgeTheLoadByTheProcessorsBusyTimeWhenSampled) {
  // A load of 9.18 is above the 6.5 that warned without a sample, yet 0.4 busy processors keep it
  // silent.
  auto afterBuild = quietMachine();
  afterBuild.loadAverage[0] = 9.18;
  EXPECT_TRUE(machineWarnings(afterBuild, BusyProcessors{.processors = 0.4, .of = 8, .seconds = 0.5}).empty())
      << "the build ended before the window";
  EXPECT_EQ(machineWarnings(quietMachine(), BusyProcessors{.processors = 6.2, .of = 8, .seconds = 0.5}),
            std::vector<std::string>{
                "6.2 of 8 processors were at work in the 0.5 s before the first run (/proc/stat; the load "
                "average is 0.50): other programs compete with the twins for them"});
}

TEST(ChangeWarnings, TheProcessorsGrowingBusyWhenBothWereSampled) {
  const BusyProcessors before{.processors = 1.0, .of = 8, .seconds = 0.5};
  auto after = quietMachine();
  after.loadAverage[0] = 7;  // the bench's own twins in a one-minute mean
  // Growth from 1.0 to 3.9 of 8 passes and to 5.5 warns; the load's rise to 7 adds nothing to
  // either.
  EXPECT_TRUE(changeWarnings(quietMachine(), after, before, BusyProcessors{3.9, 8, 0.5}).empty());
  EXPECT_EQ(
      changeWarnings(quietMachine(), after, before, BusyProcessors{5.5, 8, 0.5}),
      std::vector<std::string>{"the processors grew busy during the bench: 1.0 of 8 were at work in the "
                               "0.5 s before the first run, 5.5 in the 0.5 s after the last (/proc/stat)"});
}

TEST(ChangeWarnings, WhatChangedDuringTheBench) {
  EXPECT_TRUE(changeWarnings(quietMachine(), quietMachine()).empty());
  auto after = quietMachine();
  after.cpuMhz = 3300;  // within the clock's own jitter
  after.loadAverage[0] = 3.9;
  // Both values did move, the clock by a tenth and the load by 3.4, and neither is enough.
  EXPECT_TRUE(changeWarnings(quietMachine(), after).empty());
  after.scalingGovernor = "powersave";
  after.cpuMhz = 1200;
  after.loadAverage[0] = 7;
  EXPECT_EQ(changeWarnings(quietMachine(), after),
            (std::vector<std::string>{
                "the CPU frequency governor changed during the bench, from \"performance\" to \"powersave\"",
                "the first processor's clock changed during the bench, from 3000 to 1200 MHz",
                "the load average rose during the bench, from 0.50 to 7.00 on 8 processors"}));
}

TEST(MachineContext, DescribesThisMachine) {
  const auto context = machineContext();
  EXPECT_GT(context.logicalCpus, 0u);
  EXPECT_FALSE(context.kernel.empty());
  EXPECT_EQ(context.vantrelVersion, VANTREL_VERSION);
}

}  // namespace
}  // namespace suite
