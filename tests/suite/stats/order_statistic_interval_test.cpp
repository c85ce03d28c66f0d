#include "suite/stats/order_statistic_interval.h"
#include "suite/stats/rank_tests.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <cstdint>
#include <ostream>
#include <vector>

#include "suite/stats/random.h"

namespace suite {
namespace {

// The coverage simulations: this many seeded trials per case, and how far the share of trials whose
// interval held the true value may lie from the exact coverage, four standard errors of it.
constexpr int kTrials = 4000;
constexpr double kBand = 0.0125;

double uniform(Random& random) {
  constexpr std::uint64_t kSteps = std::uint64_t{1} << 53;
  return (static_cast<double>(random.below(kSteps)) + 0.5) / static_cast<double>(kSteps);
}

// Timings as they come: a floor and a long tail above it (exponential, median ln 2).
double tail(Random& random) {
  return -std::log(uniform(random));
}

bool holds(const std::optional<Interval>& interval, double value) {
  return interval && interval->low <= value && value <= interval->high;
}

TEST(MedianInterval, TheOrderStatisticsTheBinomialChooses) {
  const std::vector<double> fifteen{15, 3, 9, 1, 12, 7, 5, 14, 2, 11, 8, 4, 13, 6, 10};
  // 2 P(B <= 3) = 0.035 for B binomial(15, 1/2): the 4th smallest and the 4th largest.
  EXPECT_EQ(medianInterval(fifteen), (Interval{4, 12, 0.95}));
  // 2 P(B <= 1) = 0.021 for n = 10, and an asked 0.99 needs the extremes of 10 (2 / 1024).
  const std::vector<double> ten{10, 1, 9, 2, 8, 3, 7, 4, 6, 5};
  EXPECT_EQ(medianInterval(ten), (Interval{2, 9, 0.95}));
  EXPECT_EQ(medianInterval(ten, 0.99), (Interval{1, 10, 0.99}));
  EXPECT_EQ(medianInterval(std::vector<double>{6, 2, 4, 1, 5, 3}), (Interval{1, 6, 0.95}));
  EXPECT_EQ(medianInterval(std::vector<double>{5, 5, 5, 5, 5, 5}), (Interval{5, 5, 0.95}));
}

TEST(MedianInterval, FewerThanSixSamplesTellTheConfidenceTheyReach) {
  EXPECT_EQ(medianInterval(std::vector<double>{3, 1, 2, 5, 4}), (Interval{1, 5, 0.9375}));
  EXPECT_EQ(medianInterval(std::vector<double>{3, 1, 2, 4}), (Interval{1, 4, 0.875}));
  EXPECT_EQ(medianInterval(std::vector<double>{3, 1, 2}), (Interval{1, 3, 0.75}));
  EXPECT_FALSE(medianInterval(std::vector<double>{3, 1}));
  EXPECT_FALSE(medianInterval(std::vector<double>{3}));
  EXPECT_FALSE(medianInterval(std::vector<double>{}));
}

struct CoverageCase {
  std::size_t count;
  double coverage;  // 1 - 2 P(B < k), exactly
};

void PrintTo(const CoverageCase& c, std::ostream* out) {
  *out << c.count << " samples";
}

class MedianCoverage : public ::testing::TestWithParam<CoverageCase> {};

// Of continuous timings, the interval holds the median as often as the binomial says; of whole
// milliseconds, with their ties, at least as often.
TEST_P(MedianCoverage, IsTheExactCoverage) {
  const auto [count, coverage] = GetParam();
  Random random(count);
  const double median = 100 + 10 * std::log(2.0);
  // Whole milliseconds of the same timings: P(X < 106.5) < 1/2 <= P(X < 107.5).
  const double wholeMedian = 107;
  int held = 0;
  int wholeHeld = 0;
  std::vector<double> samples(count);
  std::vector<double> whole(count);
  for (int trial = 0; trial < kTrials; ++trial) {
    for (std::size_t i = 0; i < count; ++i) {
      samples[i] = 100 + 10 * tail(random);
      whole[i] = std::round(samples[i]);
    }
    const auto interval = medianInterval(samples);
    ASSERT_TRUE(interval);
    EXPECT_NEAR(interval->confidence, std::min(coverage, kConfidence), 1e-8);
    held += holds(interval, median) ? 1 : 0;
    wholeHeld += holds(medianInterval(whole), wholeMedian) ? 1 : 0;
  }
  EXPECT_NEAR(static_cast<double>(held) / kTrials, coverage, kBand);
  EXPECT_GE(static_cast<double>(wholeHeld) / kTrials, coverage - kBand);
}

INSTANTIATE_TEST_SUITE_P(Counts, MedianCoverage,
                         ::testing::Values(CoverageCase{3, 0.75}, CoverageCase{5, 0.9375},
                                           CoverageCase{6, 0.96875}, CoverageCase{10, 0.978515625},
                                           CoverageCase{15, 0.96484375}, CoverageCase{23, 0.96531034},
                                           CoverageCase{40, 0.96152269}));

// The interval of the per-round ratios holds their median: here the true ratio, under noise that each
// round shares between its two runs and noise of each run.
TEST(RatioCoverage, OfPairedRoundsIsTheExactCoverage) {
  constexpr double kRatio = 1.3;
  for (const auto [count, coverage] : {CoverageCase{6, 0.96875}, CoverageCase{10, 0.978515625}}) {
    Random random(100 + count);
    int held = 0;
    std::vector<double> ratios(count);
    for (int trial = 0; trial < kTrials; ++trial) {
      for (auto& ratio : ratios) {
        const double round = 100 * (1 + 0.3 * uniform(random));
        const double numerator = kRatio * round * std::exp(0.05 * (uniform(random) - 0.5));
        const double denominator = round * std::exp(0.05 * (uniform(random) - 0.5));
        ratio = numerator / denominator;
      }
      held += holds(medianInterval(ratios), kRatio) ? 1 : 0;
    }
    EXPECT_NEAR(static_cast<double>(held) / kTrials, coverage, kBand) << count << " rounds";
  }
}

TEST(ChangeInterval, TheRatiosTheRankSumChooses) {
  const std::vector<double> before{10, 12, 11, 13, 14};
  const std::vector<double> after{12, 13, 15, 14, 16};
  // Five against five: the 3rd smallest and largest of the 25 ratios, 13 / 14 and 16 / 11.
  const auto interval = changeInterval(before, after);
  ASSERT_TRUE(interval);
  EXPECT_DOUBLE_EQ(interval->low, 13.0 / 14 - 1);
  EXPECT_DOUBLE_EQ(interval->high, 16.0 / 11 - 1);
  EXPECT_EQ(interval->confidence, 0.95);
  // Three against three reach 1 - 2 / 20 at the extremes.
  const auto few = changeInterval(std::vector<double>{10, 11, 12}, std::vector<double>{20, 21, 22});
  ASSERT_TRUE(few);
  EXPECT_DOUBLE_EQ(few->low, 20.0 / 12 - 1);
  EXPECT_DOUBLE_EQ(few->high, 22.0 / 10 - 1);
  EXPECT_DOUBLE_EQ(few->confidence, 0.9);
  const auto same = changeInterval(std::vector<double>{7, 7, 7}, std::vector<double>{7, 7, 7});
  ASSERT_TRUE(same);
  EXPECT_EQ(same->low, 0);
  EXPECT_EQ(same->high, 0);
}

TEST(ChangeInterval, NoneForTooFewSamplesOrNoBase) {
  const std::vector<double> three{1, 2, 3};
  EXPECT_FALSE(changeInterval(three, std::vector<double>{1, 2}));
  EXPECT_FALSE(changeInterval(std::vector<double>{1, 2}, three));
  EXPECT_FALSE(changeInterval(std::vector<double>{0, 2, 3}, three));
  EXPECT_FALSE(changeInterval(three, std::vector<double>{-1, 2, 3}));
  EXPECT_TRUE(changeInterval(three, std::vector<double>{0, 2, 3}));
}

// The same order statistics of the differences, here found by forming every one of them.
TEST(ShiftInterval, TheDifferencesTheRankSumChooses) {
  const std::vector<double> before{0, 0, 0, 0, 0};
  const std::vector<double> after{30, 31, 32, 33, 34};
  const auto fromZero = shiftInterval(before, after);
  ASSERT_TRUE(fromZero);
  // Each new run 5 times over: the 3rd smallest and largest of the 25 are 30 and 34.
  EXPECT_DOUBLE_EQ(fromZero->low, 30);
  EXPECT_DOUBLE_EQ(fromZero->high, 34);
  EXPECT_EQ(fromZero->confidence, 0.95);
  const std::vector<double> was{-3, 1.5, 4, 0, 7, 2};
  const std::vector<double> now{5, -1, 2.5, 9, 3, 0, 8};
  std::vector<double> differences;
  for (const double old : was) {
    for (const double later : now) {
      differences.push_back(later - old);
    }
  }
  std::ranges::sort(differences);
  const auto interval = shiftInterval(was, now);
  ASSERT_TRUE(interval);
  const auto k = rankSumTailCount(was.size(), now.size(), 0.025);
  ASSERT_GT(k, 0u);
  EXPECT_DOUBLE_EQ(interval->low, differences[k - 1]);
  EXPECT_DOUBLE_EQ(interval->high, differences[differences.size() - k]);
  const auto same = shiftInterval(std::vector<double>{0, 0, 0}, std::vector<double>{0, 0, 0});
  ASSERT_TRUE(same);
  EXPECT_EQ(same->low, 0);
  EXPECT_EQ(same->high, 0);
  EXPECT_FALSE(shiftInterval(std::vector<double>{0, 0}, std::vector<double>{1, 2, 3}));
}

struct ChangeCoverageCase {
  std::size_t before;
  std::size_t after;
  double coverage;  // 1 - 2 P(U < k), exactly
};

void PrintTo(const ChangeCoverageCase& c, std::ostream* out) {
  *out << c.before << " against " << c.after;
}

class ChangeCoverage : public ::testing::TestWithParam<ChangeCoverageCase> {};

// When the new timings are the old ones scaled by one factor, the interval holds that factor's change as
// often as U's distribution says; rounded to whole milliseconds, within the band of it.
TEST_P(ChangeCoverage, IsTheExactCoverage) {
  const auto [m, n, coverage] = GetParam();
  constexpr double kFactor = 1.1;
  Random random(1000 * m + n);
  int held = 0;
  int wholeHeld = 0;
  std::vector<double> before(m);
  std::vector<double> after(n);
  std::vector<double> wholeBefore(m);
  std::vector<double> wholeAfter(n);
  for (int trial = 0; trial < kTrials; ++trial) {
    for (std::size_t i = 0; i < m; ++i) {
      before[i] = 200 * (1 + 0.05 * tail(random));
      wholeBefore[i] = std::round(before[i]);
    }
    for (std::size_t j = 0; j < n; ++j) {
      after[j] = kFactor * 200 * (1 + 0.05 * tail(random));
      wholeAfter[j] = std::round(after[j]);
    }
    const auto interval = changeInterval(before, after);
    ASSERT_TRUE(interval);
    EXPECT_NEAR(interval->confidence, std::min(coverage, kConfidence), 1e-8);
    held += holds(interval, kFactor - 1) ? 1 : 0;
    wholeHeld += holds(changeInterval(wholeBefore, wholeAfter), kFactor - 1) ? 1 : 0;
  }
  EXPECT_NEAR(static_cast<double>(held) / kTrials, coverage, kBand);
  EXPECT_NEAR(static_cast<double>(wholeHeld) / kTrials, coverage, kBand);
}

INSTANTIATE_TEST_SUITE_P(
    Counts, ChangeCoverage,
    ::testing::Values(ChangeCoverageCase{3, 3, 0.9}, ChangeCoverageCase{3, 5, 0.96428571},
                      ChangeCoverageCase{5, 5, 0.96825397}, ChangeCoverageCase{6, 9, 0.95044955},
                      ChangeCoverageCase{10, 10, 0.95674295}, ChangeCoverageCase{20, 20, 0.95090967}));

TEST(ChangeEstimate, IsTheMiddleRatioLessOne) {
  const std::vector<double> before{10, 20};
  const std::vector<double> after{11, 30};
  // The ratios 1.1, 0.55, 3, 1.5: the middle two 1.1 and 1.5.
  EXPECT_DOUBLE_EQ(*changeEstimate(before, after), 0.3);
  const std::vector<double> one{10};
  EXPECT_DOUBLE_EQ(*changeEstimate(one, std::vector<double>{12}), 0.2);
  EXPECT_FALSE(changeEstimate(std::vector<double>{0, 10}, after));
  EXPECT_FALSE(changeEstimate(before, std::vector<double>{}));
}

// A ratio of medians can print outside its own interval ("-1.8% [+0.0%, +3.6%]"); the estimate of the
// pairs the interval is read off never does.
TEST(ChangeEstimate, LiesInsideItsInterval) {
  Random random(31);
  for (int trial = 0; trial < 2000; ++trial) {
    const std::size_t m = 3 + random.below(12);
    const std::size_t n = 3 + random.below(12);
    std::vector<double> before;
    std::vector<double> after;
    // Whole milliseconds of a short phase, where ties are many.
    for (std::size_t i = 0; i < m; ++i) {
      before.push_back(static_cast<double>(6 + random.below(3)));
    }
    for (std::size_t i = 0; i < n; ++i) {
      after.push_back(static_cast<double>(6 + random.below(3)));
    }
    const auto estimate = changeEstimate(before, after);
    const auto interval = changeInterval(before, after);
    ASSERT_TRUE(estimate && interval);
    EXPECT_LE(interval->low, *estimate) << trial;
    EXPECT_GE(interval->high, *estimate) << trial;
  }
}

TEST(HalfWidthShare, HowFarTheIntervalReachesFromTheMedian) {
  EXPECT_DOUBLE_EQ(halfWidthShare(100, {95, 102}), 0.05);
  EXPECT_DOUBLE_EQ(halfWidthShare(100, {99, 110}), 0.10);
  EXPECT_EQ(halfWidthShare(100, {100, 100}), 0);
  EXPECT_EQ(halfWidthShare(0, {0, 0}), 0);
  EXPECT_TRUE(std::isinf(halfWidthShare(0, {0, 1})));
}

}  // namespace
}  // namespace suite
