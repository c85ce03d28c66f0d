/*
 * Exercises Random and Randomize through the global RandSeed, which holds the whole generator
 * state these tests depend on. The fixture saves that seed before a test and restores it
 * afterwards, so the order of tests does not change what other users of the generator see. Most
 * tests set a fixed seed first, which makes their statistical bounds repeatable.
 */
#include "components/random.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

class RandomTest : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = RandSeed; }
  void TearDown() override { RandSeed = saved_; }

 private:
  std::uint64_t saved_ = 0;
};

TEST_F(RandomTest, ValuesLieInTheRange) {
  RandSeed = 12345;
  // The list mixes powers of two with their neighbours and ends at INT_MAX, where a scaling step
  // done in 32 bits would overflow.
  for (const int range : {1, 2, 3, 7, 8, 10, 25, 26, 100, 1000003, 1 << 30, (1 << 30) + 1, INT_MAX}) {
    for (int i = 0; i < 20000; ++i) {
      const int value = Random(range);
      ASSERT_GE(value, 0) << range;
      ASSERT_LT(value, range) << range;
    }
  }
}

TEST_F(RandomTest, NoRangeGivesZero) {
  RandSeed = 99;
  for (const int range : {0, -1, -26, INT_MIN}) {
    EXPECT_EQ(Random(range), 0) << range;
  }
}

TEST_F(RandomTest, EveryValueOfASmallRangeComesEvenly) {
  // A fixed seed keeps the check deterministic; the bound is far above a fair generator's spread.
  RandSeed = 2024;
  for (const int range : {2, 8, 10, 25, 26}) {
    constexpr int kPerValue = 4000;
    std::vector<int> counts(static_cast<std::size_t>(range));
    for (int i = 0; i < range * kPerValue; ++i) {
      ++counts[static_cast<std::size_t>(Random(range))];
    }
    double chi_square = 0;
    for (const int count : counts) {
      EXPECT_GT(count, 0) << range;
      const double deviation = count - kPerValue;
      chi_square += deviation * deviation / kPerValue;
    }
    // The sum is a chi-square statistic, expected near range - 1: for range 2 the bound is 36, for
    // range 26 it is 108.
    EXPECT_LT(chi_square, 3.0 * range + 30) << range;
  }
}

TEST_F(RandomTest, HighBitsOfLargeRangesAreUsed) {
  // About half of the values below 2^31 - 1 are 2^30 or more; a generator short of high bits fails.
  RandSeed = 7;
  int high = 0;
  constexpr int kDraws = 20000;
  for (int i = 0; i < kDraws; ++i) {
    high += Random(INT_MAX) >= (1 << 30) ? 1 : 0;
  }
  // Of 20000 draws, between 9000 and 11000 must have the top bit of the range set.
  EXPECT_GT(high, kDraws * 45 / 100);
  EXPECT_LT(high, kDraws * 55 / 100);
}

TEST_F(RandomTest, TheSeedFixesTheSequence) {
  const auto draw = [](std::uint64_t seed) {
    RandSeed = seed;
    std::vector<int> values;
    for (int i = 0; i < 1000; ++i) {
      values.push_back(Random(26));
    }
    return values;
  };
  EXPECT_EQ(draw(1), draw(1));
  EXPECT_EQ(draw(0xDEADBEEF), draw(0xDEADBEEF));
  EXPECT_NE(draw(1), draw(2));
}

TEST_F(RandomTest, RandomizeSetsAFreshSeed) {
  RandSeed = 0;
  Randomize();
  const std::uint64_t first = RandSeed;
  Randomize();
  EXPECT_NE(RandSeed, 0u);
  EXPECT_NE(RandSeed, first);
}

}  // namespace
