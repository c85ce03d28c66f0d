#include "suite/analysis/run_warnings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace suite {
namespace {

const Edition kOstraOop{"ostra-oop", "ostra", "oop", ReportFormat::MinutesSeconds};
constexpr double kTick = 0.01;

// One edition whose runs, in this order, took `totals` ms in all, spread over steady phases.
BenchResult runsOf(const std::vector<std::uint64_t>& totals) {
  BenchResult result;
  result.settings.rows = {benchRow(kOstraOop)};
  result.rounds = totals.size();
  for (std::size_t i = 0; i < totals.size(); ++i) {
    RunRecord run;
    run.round = i;
    run.phases = {totals[i], 100, 40, totals[i] - 140};
    run.wallSeconds = static_cast<double>(totals[i] + 30) / 1000;
    run.cpuSeconds = run.wallSeconds;
    result.runs.push_back(run);
  }
  return result;
}

struct SeriesCase {
  const char* name;
  std::vector<std::uint64_t> totals;
  bool warns;
};

void PrintTo(const SeriesCase& c, std::ostream* out) {
  *out << c.name;
}

class StepWarning : public ::testing::TestWithParam<SeriesCase> {};

TEST_P(StepWarning, WarnsOfAChangedLevelOnly) {
  EXPECT_EQ(stepWarning(runsOf(GetParam().totals), 0).has_value(), GetParam().warns);
}

INSTANTIATE_TEST_SUITE_P(
    Series, StepWarning,
    ::testing::Values(
        SeriesCase{
            "Steady", {306, 305, 307, 306, 306, 305, 308, 306, 304, 307, 306, 305, 306, 307, 305}, false},
        // Ten percent of noise up and down, in no order.
        SeriesCase{"NoisyButSteady",
                   {300, 345, 262, 318, 281, 352, 270, 309, 334, 259, 327, 290, 341, 266, 312},
                   false},
        // Whole milliseconds that flip between two values: in order, but within the resolution.
        SeriesCase{"ResolutionSteps", {303, 303, 303, 303, 303, 304, 304, 304, 304, 304}, false},
        // A step in order, but too small to matter against the noise threshold of a comparison.
        SeriesCase{"SmallStep", {306, 305, 307, 306, 306, 296, 295, 297, 296, 295}, false},
        SeriesCase{"SteppedAfterSeven",
                   {306, 309, 304, 307, 305, 308, 306, 205, 207, 204, 206, 205, 203, 206, 204},
                   true},
        SeriesCase{"SteppedUpMidwayInTen", {205, 207, 204, 206, 205, 306, 309, 304, 307, 305}, true},
        SeriesCase{
            "Drifting", {306, 299, 292, 284, 277, 270, 263, 256, 248, 241, 234, 227, 220, 212, 205}, true},
        // Too few runs to tell a step from chance at all.
        SeriesCase{"SteppedInFive", {306, 306, 205, 205, 205}, false}));

// Every time steps alike here but the steady phases; of equally clear steps, the largest share is told.
TEST(StepWarning, NamesTheMetricTheLevelsAndWhere) {
  const auto warning =
      stepWarning(runsOf({306, 309, 304, 307, 305, 308, 306, 205, 207, 204, 206, 205, 203, 206, 204}), 0);
  ASSERT_TRUE(warning);
  EXPECT_EQ(*warning,
            "ostra-oop: Find went from 166.0 ms to 65.0 ms (-60.8%) after 7 of its 15 runs (change point p "
            "0.003): the machine changed during the bench, so its runs do not share one level");
}

struct BusyCase {
  const char* name;
  std::vector<unsigned> cpus;
  double busySeconds;  // of the pinned processors, each run
  double cpuSeconds;   // of the twin, each run
  double spanSeconds;
  bool warns;
};

void PrintTo(const BusyCase& c, std::ostream* out) {
  *out << c.name;
}

class BusyProcessorWarning : public ::testing::TestWithParam<BusyCase> {};

TEST_P(BusyProcessorWarning, WarnsWhenOtherWorkTookThePinnedProcessors) {
  const auto& c = GetParam();
  auto result = runsOf(std::vector<std::uint64_t>(10, 306));
  result.settings.cpus = c.cpus;
  for (auto& run : result.runs) {
    run.cpuSeconds = c.cpuSeconds;
    run.pinnedSpanSeconds = c.spanSeconds;
    run.pinnedBusySeconds = c.busySeconds;
  }
  EXPECT_EQ(busyProcessorWarning(result, kTick).has_value(), c.warns);
}

INSTANTIATE_TEST_SUITE_P(
    Loads, BusyProcessorWarning,
    ::testing::Values(BusyCase{"OnlyTheTwin", {5}, 0.34, 0.33, 0.36, false},
                      // A loop on the processor takes half its time and triples the twin's span.
                      BusyCase{"ALoopBeside", {5}, 1.02, 0.33, 1.02, true},
                      BusyCase{"ALoopOnOneOfTwo", {5, 6}, 1.34, 0.33, 0.36, true},
                      BusyCase{"TheOtherOfTwoIdle", {5, 6}, 0.35, 0.33, 0.36, false},
                      // Short runs: a tick each way is all the difference there is.
                      BusyCase{"WithinTheResolution", {5}, 0.015, 0.005, 0.03, false},
                      BusyCase{"NotPinned", {}, 1.02, 0.33, 1.02, false}));

TEST(BusyProcessorWarning, CountsMeasuredRunsOnlyAndSaysHowBusy) {
  auto result = runsOf(std::vector<std::uint64_t>(4, 306));
  result.settings.cpus = {2, 3};
  for (auto& run : result.runs) {
    run.cpuSeconds = 0.3;
    run.pinnedSpanSeconds = 0.5;
    run.pinnedBusySeconds = 0.8;
  }
  result.runs[0].warmup = true;
  result.runs[0].pinnedBusySeconds = 100;
  result.runs[1].pinnedBusySeconds.reset();
  const auto warning = busyProcessorWarning(result, kTick);
  ASSERT_TRUE(warning);
  EXPECT_EQ(*warning,
            "the pinned processors 2,3 were busy with other work for 50.0% of the time the twins ran (1.0 s "
            "besides the twins' own, in 2 of 2 runs): the twins shared them, which slows their timings; pin "
            "free processors");
}

// A ratio to a phase of 0 ms is no number: the rounds left out of each ratio are told, not dropped unseen.
TEST(ZeroDenominatorWarning, TellsTheRoundsEachRatioLeavesOut) {
  const Edition plain{"ostra-plain", "ostra", "plain", ReportFormat::MinutesSeconds};
  BenchResult result;
  result.settings.rows = {benchRow(kOstraOop), benchRow(plain)};
  result.rounds = 10;
  for (std::size_t round = 0; round < 10; ++round) {
    for (std::size_t e = 0; e < 2; ++e) {
      RunRecord run;
      run.row = e;
      run.round = round;
      // ostra-plain's destruction took 0 ms in 3 of the rounds.
      const std::uint64_t destruction = e == 1 && round < 3 ? 0 : 10;
      run.phases = {110 + destruction, 50, destruction, 60};
      run.wallSeconds = 0.2;
      run.cpuSeconds = 0.2;
      result.runs.push_back(run);
    }
  }
  const auto pairs = ratioPairs(result.settings.rows);
  ASSERT_EQ(pairs.size(), 1u);
  EXPECT_EQ(
      zeroDenominatorWarning(result, pairs.front()),
      "ostra-oop / ostra-plain: the ratios leave out the rounds in which ostra-plain took 0 ms, as a ratio "
      "to 0 is no number: 3 of 10 rounds of Destruction");
  const auto warnings = runWarnings(result, kTick);
  EXPECT_EQ(std::ranges::count(warnings, *zeroDenominatorWarning(result, pairs.front())), 1);
  for (auto& run : result.runs) {
    run.phases.destruction = 10;
  }
  EXPECT_FALSE(zeroDenominatorWarning(result, pairs.front()));
}

}  // namespace
}  // namespace suite
