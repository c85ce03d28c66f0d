/*
 * Tries the search for a change point on a clear step, on the shortest series it accepts, on equal
 * values and on too few, checking the split, the median of each side and the adjusted p-value.
 */
#include "suite/stats/change_point.h"

#include <gtest/gtest.h>

#include <vector>

namespace suite {
namespace {

TEST(LikeliestChangePoint, FindsTheStepAndItsLevels) {
  const std::vector<double> stepped{306, 309, 304, 307, 305, 308, 306, 205,
                                    207, 204, 206, 205, 203, 206, 204};
  const auto point = likeliestChangePoint(stepped);
  ASSERT_TRUE(point);
  // The index is that of the first sample after the step: seven samples, 0 to 6, come before it.
  EXPECT_EQ(point->at, 7u);
  EXPECT_EQ(point->before, 306);
  EXPECT_EQ(point->after, 205);
  // Wholly apart: 2 / C(15, 7), times the ten splits tried.
  EXPECT_NEAR(point->pValue, 10 * 2.0 / 6435, 1e-12);
}

TEST(LikeliestChangePoint, AdjustsForEverySplitTriedAndStaysAtMostOne) {
  // Six values allow one split only, which is then not adjusted.
  const auto one = likeliestChangePoint(std::vector<double>{1, 2, 3, 10, 11, 12});
  ASSERT_TRUE(one);
  EXPECT_EQ(one->at, 3u);
  EXPECT_NEAR(one->pValue, 2.0 / 20, 1e-12);
  // Twelve samples allow seven splits, 3 to 9; equal values give each a p-value of 1, and the
  // product 7 is capped at 1.
  const auto flat = likeliestChangePoint(std::vector<double>(12, 44));
  ASSERT_TRUE(flat);
  EXPECT_EQ(flat->pValue, 1);
}

TEST(LikeliestChangePoint, NoneForFewerThanThreeASide) {
  EXPECT_FALSE(likeliestChangePoint(std::vector<double>{1, 2, 3, 10, 11}));
  EXPECT_FALSE(likeliestChangePoint(std::vector<double>{}));
}

}  // namespace
}  // namespace suite
