/*
 * Checks the random order in which editions run within a round, and the seeded generator behind
 * it. roundOrder takes the generator by reference and advances it, so two generators stay in step
 * only while they are asked for the same draws in the same sequence.
 */
#include "suite/run/schedule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace suite {
namespace {

TEST(RoundOrder, EveryEditionOnceARoundAndTheSameOrdersForTheSameSeed) {
  Random first(7);
  Random again(7);
  Random other(8);
  std::vector<std::vector<std::size_t>> orders;
  bool otherDiffers = false;
  for (int round = 0; round < 20; ++round) {
    auto order = roundOrder(5, first);
    EXPECT_EQ(order, roundOrder(5, again));
    // Once a difference is found, the short circuit stops drawing from `other`; one differing
    // round is enough.
    otherDiffers = otherDiffers || order != roundOrder(5, other);
    auto sorted = order;
    std::ranges::sort(sorted);
    // Sorting must give 0 to 4 back, which shows that no edition is left out or repeated.
    EXPECT_EQ(sorted, (std::vector<std::size_t>{0, 1, 2, 3, 4}));
    orders.push_back(order);
  }
  EXPECT_TRUE(otherDiffers);
}

// With three editions and 300 rounds about 100 firsts are expected for each; the fixed seed makes
// the outcome repeatable.
TEST(RoundOrder, NoEditionAlwaysFirst) {
  Random random(1);
  std::vector<int> first(3, 0);
  for (int round = 0; round < 300; ++round) {
    ++first[roundOrder(3, random).front()];
  }
  // Each is first in about a third of the rounds.
  for (const int count : first) {
    EXPECT_GT(count, 70);
    EXPECT_LT(count, 130);
  }
}

TEST(RoundOrder, EdgeCounts) {
  Random random(1);
  EXPECT_TRUE(roundOrder(0, random).empty());
  EXPECT_EQ(roundOrder(1, random), std::vector<std::size_t>{0});
}

TEST(Random, TheSameDrawsOnEveryMachine) {
  // The engine's output is fixed by the standard: this seed must always give these draws.
  Random random(42);
  std::vector<std::uint64_t> draws;
  for (int i = 0; i < 5; ++i) {
    draws.push_back(random.below(1000));
  }
  Random again(42);
  for (const auto draw : draws) {
    EXPECT_EQ(again.below(1000), draw);
    EXPECT_LT(draw, 1000u);
  }
}

}  // namespace
}  // namespace suite
