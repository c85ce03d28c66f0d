// The gate against the history and the steps between benches, on benches simulated with a seeded
// generator: stationary benches fail the gate no more often than its stated rate (significance / 2 for a
// regression, whatever the benches' own spread), and a real change is found.
#include "suite/history/history_gate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "suite/history/history_steps.h"

namespace suite {
namespace {

// Benches of `runs` runs whose level varies from bench to bench by `benchSpread` (a log-normal factor)
// and whose runs vary about it by `runSpread`; `whole`: rounded to whole milliseconds, as reports are.
class Benches {
 public:
  Benches(std::uint64_t seed, double level, double benchSpread, double runSpread, bool whole)
      : random_(seed), level_(level), bench_(0, benchSpread), run_(0, runSpread), whole_(whole) {}

  std::vector<double> next(std::size_t runs = 10, double factor = 1) {
    const double level = level_ * factor * std::exp(bench_(random_));
    std::vector<double> out;
    for (std::size_t i = 0; i < runs; ++i) {
      const double value = level * std::exp(run_(random_));
      out.push_back(whole_ ? std::round(value) : value);
    }
    return out;
  }

 private:
  std::mt19937_64 random_;
  double level_;
  std::normal_distribution<double> bench_;
  std::normal_distribution<double> run_;
  bool whole_;
};

struct GateCase {
  const char* what;
  double level;
  double benchSpread;
  double runSpread;
  bool whole;
  double noiseThreshold;
};

constexpr int kTrials = 4000;
constexpr std::size_t kRecorded = 10;

// The share of trials whose new bench, `factor` times as slow, the gate calls regressed.
double regressedShare(const GateCase& c, double factor, std::uint64_t seed) {
  Benches benches(seed, c.level, c.benchSpread, c.runSpread, c.whole);
  CompareSettings settings;
  settings.noiseThreshold = c.noiseThreshold;
  int regressed = 0;
  for (int trial = 0; trial < kTrials; ++trial) {
    std::vector<std::vector<double>> recorded;
    for (std::size_t b = 0; b < kRecorded; ++b) {
      recorded.push_back(benches.next());
    }
    const auto now = benches.next(10, factor);
    regressed += historyChange(recorded, now, settings).verdict == Verdict::Regressed ? 1 : 0;
  }
  return static_cast<double>(regressed) / kTrials;
}

const GateCase kCases[] = {
    {"runs alike, no bench spread, no threshold", 500, 0, 0.01, false, 0},
    {"bench spread as large as the runs'", 500, 0.01, 0.01, false, 0},
    {"bench spread three times the runs'", 500, 0.03, 0.01, false, 0},
    {"bench spread three times the runs', default threshold", 500, 0.03, 0.01, false, 0.02},
    {"whole milliseconds of a 6 ms phase", 6.4, 0.02, 0.08, true, 0},
    {"whole milliseconds of a 40 ms phase", 40.3, 0.01, 0.02, true, 0.02},
};

TEST(HistoryGate, StationaryBenchesFailNoMoreOftenThanTheStatedRate) {
  // A regression's share under no change: at most significance / 2, with four standard errors' room.
  const double stated = CompareSettings{}.significance / 2;
  const double room = 4 * std::sqrt(stated * (1 - stated) / kTrials);
  std::uint64_t seed = 20260329;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_LE(regressedShare(c, 1, seed++), stated + room);
  }
}

TEST(HistoryGate, FindsARealRegression) {
  const struct {
    GateCase gate;
    double factor;
  } cases[] = {
      {kCases[1], 1.05},
      {kCases[3], 1.2},
      {kCases[5], 1.25},
  };
  std::uint64_t seed = 7;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gate.what);
    EXPECT_GE(regressedShare(c.gate, c.factor, seed++), 0.9);
  }
}

TEST(HistoryGate, TellsWhatItCanOfAShortHistory) {
  const std::vector<double> now = {100, 101, 102};
  const CompareSettings settings;
  const struct {
    const char* what;
    std::vector<std::vector<double>> recorded;
    Verdict verdict;
    bool pValue;
  } cases[] = {
      {"none recorded", {}, Verdict::NoData, false},
      {"recorded without runs", {{}, {}}, Verdict::NoData, false},
      {"one recorded", {{50, 50, 50}}, Verdict::NoChange, false},
      {"two recorded, far below", {{50, 51, 50}, {50, 50, 49}}, Verdict::Regressed, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto change = historyChange(c.recorded, now, settings);
    EXPECT_EQ(change.verdict, c.verdict);
    EXPECT_EQ(change.pValue.has_value(), c.pValue);
    if (change.change && change.interval) {
      // The change lies inside its own interval.
      EXPECT_GE(*change.change, change.interval->low);
      EXPECT_LE(*change.change, change.interval->high);
    }
  }
}

TEST(HistorySteps, NamesEachStepAtItsBenchAndNoneInASteadySeries) {
  const auto series = [](std::uint64_t seed, std::vector<double> levels) {
    Benches benches(seed, 1, 0.01, 0.01, false);
    std::vector<std::vector<double>> out;
    for (const double level : levels) {
      auto runs = benches.next(10);
      for (auto& run : runs) {
        run *= level;
      }
      out.push_back(runs);
    }
    return out;
  };
  const struct {
    const char* what;
    std::vector<double> levels;
    std::vector<std::size_t> steps;
  } cases[] = {
      {"steady", std::vector<double>(12, 500), {}},
      {"one bench slower from the fifth on", {500, 500, 500, 500, 1000, 1000, 1000, 1000}, {4}},
      {"two steps up", {500, 500, 500, 500, 700, 700, 700, 700, 1000, 1000, 1000, 1000}, {4, 8}},
      {"up and down again", {500, 500, 500, 500, 800, 800, 800, 800, 500, 500, 500, 500}, {4, 8}},
      {"a change below the least step", {500, 500, 500, 500, 520, 520, 520, 520}, {}},
      {"too short to split", {500}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
      std::vector<std::size_t> found;
      for (const auto& step : historySteps(series(seed, c.levels))) {
        found.push_back(step.at);
        EXPECT_LT(step.pValue, 0.05);
      }
      EXPECT_EQ(found, c.steps) << "seed " << seed;
    }
  }
  // Each step's levels are those of the stretches beside it.
  const auto steps =
      historySteps(series(3, {500, 500, 500, 500, 700, 700, 700, 700, 1000, 1000, 1000, 1000}));
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_NEAR(steps[0].before, 500, 15);
  EXPECT_NEAR(steps[0].after, 700, 20);
  EXPECT_NEAR(steps[1].before, 700, 20);
  EXPECT_NEAR(steps[1].after, 1000, 30);
}

}  // namespace
}  // namespace suite
