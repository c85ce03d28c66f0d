#include "suite/stats/bootstrap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "suite/stats/random.h"

namespace suite {
namespace {

// `count` samples around `centre`, spread evenly over +-`reach`, in a scrambled order.
std::vector<double> samplesAround(double centre, double reach, std::size_t count, std::uint64_t seed) {
  std::vector<double> values;
  Random random(seed);
  for (std::size_t i = 0; i < count; ++i) {
    values.push_back(centre - reach + 2 * reach * static_cast<double>(random.below(1001)) / 1000);
  }
  return values;
}

TEST(MedianInterval, TheSameSamplesAndSeedGiveTheSameInterval) {
  const auto values = samplesAround(100, 10, 20, 1);
  const BootstrapSettings settings;
  const auto first = medianInterval(values, settings);
  ASSERT_TRUE(first);
  EXPECT_EQ(medianInterval(values, settings), first);
  BootstrapSettings other = settings;
  other.seed += 1;
  const auto reseeded = medianInterval(values, other);
  ASSERT_TRUE(reseeded);
  // Another seed moves the bounds a little, not much.
  EXPECT_NEAR(reseeded->low, first->low, 2);
  EXPECT_NEAR(reseeded->high, first->high, 2);
}

TEST(MedianInterval, HoldsTheMedianAndNarrowsWithMoreRuns) {
  const BootstrapSettings settings;
  double previous = INFINITY;
  for (const std::size_t count : {5, 20, 80, 320}) {
    const auto values = samplesAround(100, 10, count, count);
    const auto interval = medianInterval(values, settings);
    ASSERT_TRUE(interval);
    EXPECT_LE(interval->low, interval->high);
    EXPECT_LT(interval->low, 101);
    EXPECT_GT(interval->high, 99);
    const double width = interval->high - interval->low;
    EXPECT_LT(width, previous) << count;
    previous = width;
  }
}

TEST(MedianInterval, NoneForFewerThanTwoAndAPointForEqualSamples) {
  const BootstrapSettings settings;
  EXPECT_FALSE(medianInterval(std::vector<double>{}, settings));
  EXPECT_FALSE(medianInterval(std::vector<double>{5}, settings));
  EXPECT_EQ(medianInterval(std::vector<double>{5, 5, 5}, settings), (Interval{5, 5}));
}

TEST(ChangeInterval, AroundTheChangeOfTheMedians) {
  const BootstrapSettings settings;
  const auto before = samplesAround(100, 5, 30, 2);
  const auto same = samplesAround(100, 5, 30, 3);
  const auto faster = samplesAround(80, 4, 30, 4);
  const auto none = changeInterval(before, same, settings);
  ASSERT_TRUE(none);
  EXPECT_LT(none->low, 0);
  EXPECT_GT(none->high, 0);
  const auto gain = changeInterval(before, faster, settings);
  ASSERT_TRUE(gain);
  EXPECT_LT(gain->high, -0.15);
  EXPECT_GT(gain->low, -0.25);
  EXPECT_FALSE(changeInterval(before, std::vector<double>{1}, settings));
  EXPECT_FALSE(changeInterval(std::vector<double>{0, 0}, before, settings));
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
