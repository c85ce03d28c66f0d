// Seeded simulations of benches whose runs vary by chance alone: how often do the bench-wide notes claim
// otherwise? Each bench is a default one, five editions of ten rounds (and one of twenty), each run's
// phases normal about their medians.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <numbers>
#include <string>
#include <vector>

#include "suite/analysis/apart_runs.h"
#include "suite/analysis/run_warnings.h"
#include "suite/editions/editions.h"
#include "suite/run/bench.h"
#include "suite/stats/random.h"

namespace suite {
namespace {

// Box and Muller's standard normal.
double normal(Random& random) {
  const double u = 1 - random.unit();
  return std::sqrt(-2 * std::log(u)) * std::cos(2 * std::numbers::pi * random.unit());
}

struct Simulated {
  std::size_t rounds = 10;
  double spread = 0.008;  // the standard deviation of each phase, as a share of its median
  bool traced = true;     // else the report's whole milliseconds
};

// Five editions whose phases (a construction of ~20 ms, a find of ~30 ms, a destruction of 7.4 ms, as
// the default bench's smaller ones) and wall time vary by `spread` about steady medians.
BenchResult stationaryBench(const Simulated& how, Random& random) {
  BenchResult result;
  for (const auto& edition : editions()) {
    result.settings.rows.push_back(benchRow(edition));
  }
  result.settings.runs = how.rounds;
  result.rounds = how.rounds;
  for (std::size_t round = 0; round < how.rounds; ++round) {
    for (std::size_t e = 0; e < result.settings.rows.size(); ++e) {
      const double scale = 1 + 0.2 * static_cast<double>(e);
      const auto phase = [&](double median) {
        const double value = median * scale * (1 + how.spread * normal(random));
        return how.traced ? value : std::round(value);
      };
      RunRecord run;
      run.row = e;
      run.round = round;
      PhaseMillis millis;
      millis.construction = phase(20);
      millis.find = phase(30);
      millis.destruction = phase(7.4);
      millis.total = millis.construction + millis.find + millis.destruction;
      const auto whole = [](double v) { return static_cast<std::uint64_t>(std::llround(v)); };
      run.phases = {whole(millis.total), whole(millis.construction), whole(millis.destruction),
                    whole(millis.find)};
      run.measured = MeasuredPhases{millis, how.traced ? 1e-6 : 1.0, how.traced, std::nullopt};
      run.wallSeconds = (millis.total + phase(40)) / 1000;
      run.cpuSeconds = run.wallSeconds;
      run.peakResidentKiB = 13000;
      run.exitCode = 0;
      result.runs.push_back(run);
    }
  }
  return result;
}

struct SimulationCase {
  const char* name;
  Simulated how;
};

void PrintTo(const SimulationCase& c, std::ostream* out) {
  *out << c.name;
}

constexpr std::size_t kBenches = 1000;

class StationaryBenches : public ::testing::TestWithParam<SimulationCase> {};

// The runs apart are judged at 5 % over the whole bench: at most that share of stationary benches names
// one.
TEST_P(StationaryBenches, NameARunApartInAtMostFivePercent) {
  Random random(20270103);
  std::size_t named = 0;
  for (std::size_t i = 0; i < kBenches; ++i) {
    named += apartRuns(stationaryBench(GetParam().how, random)).empty() ? 0 : 1;
  }
  RecordProperty("benches_with_a_run_apart", static_cast<int>(named));
  EXPECT_LE(named, kBenches * 5 / 100) << named << " of " << kBenches;
}

// A steady bench warns of a changed level in at most 1 % of benches, whatever its resolution.
TEST_P(StationaryBenches, WarnOfAStepInAtMostOnePercent) {
  Random random(20270104);
  std::size_t warned = 0;
  for (std::size_t i = 0; i < kBenches; ++i) {
    const auto result = stationaryBench(GetParam().how, random);
    bool any = false;
    for (std::size_t e = 0; e < result.settings.rows.size(); ++e) {
      any = any || stepWarning(result, e).has_value();
    }
    warned += any ? 1 : 0;
  }
  RecordProperty("benches_with_a_step_warning", static_cast<int>(warned));
  EXPECT_LE(warned, kBenches / 100) << warned << " of " << kBenches;
}

INSTANTIATE_TEST_SUITE_P(Simulations, StationaryBenches,
                         ::testing::Values(SimulationCase{"TracedTenRounds", {10, 0.008, true}},
                                           SimulationCase{"TracedTwentyRounds", {20, 0.008, true}},
                                           SimulationCase{"NoisyTracedTenRounds", {10, 0.05, true}},
                                           SimulationCase{"WholeMillisTenRounds", {10, 0.05, false}},
                                           SimulationCase{"WholeMillisTwentyRounds", {20, 0.05, false}}),
                         [](const auto& test) { return std::string(test.param.name); });

// The simulation is sound: a bench with one run slowed by a tenth names it, and one whose level fell by a
// fifth after its fifth round warns.
TEST(StationaryBenches, StillFindWhatIsThere) {
  Random random(7);
  auto slowed = stationaryBench({}, random);
  for (auto& run : slowed.runs) {
    if (run.row == 2 && run.round == 4) {
      run.measured->millis.construction *= 1.1;
      run.measured->millis.total *= 1.1;
    }
  }
  const auto apart = apartRuns(slowed);
  ASSERT_FALSE(apart.empty());
  EXPECT_EQ(apart.front().row, 2u);
  EXPECT_EQ(apart.front().round, 4u);

  auto stepped = stationaryBench({}, random);
  for (auto& run : stepped.runs) {
    if (run.row == 1 && run.round >= 5) {
      run.measured->millis.find *= 0.8;
    }
  }
  EXPECT_TRUE(stepWarning(stepped, 1).has_value());
}

}  // namespace
}  // namespace suite
