/*
 * Checks the fixed schedule, which lists warm-up rounds before measured ones and takes the
 * editions in turn within a round.
 */
#include "suite/schedule.h"

#include <gtest/gtest.h>

namespace suite {
namespace {

// A slot holds edition, round and warm-up flag; measured rounds count from 0 again after the
// warm-up.
TEST(InterleavedSchedule, WarmUpRoundsThenMeasuredRoundsEachEditionOnceARound) {
  const std::vector<Slot> expected{
      {0, 0, true},  {1, 0, true},  {2, 0, true},                                                //
      {0, 0, false}, {1, 0, false}, {2, 0, false}, {0, 1, false}, {1, 1, false}, {2, 1, false},  //
  };
  EXPECT_EQ(interleavedSchedule(3, 1, 2), expected);
}

TEST(InterleavedSchedule, EdgeCounts) {
  EXPECT_TRUE(interleavedSchedule(0, 2, 3).empty());
  EXPECT_TRUE(interleavedSchedule(2, 0, 0).empty());
  EXPECT_EQ(interleavedSchedule(1, 0, 3), (std::vector<Slot>{{0, 0, false}, {0, 1, false}, {0, 2, false}}));
}

}  // namespace
}  // namespace suite
