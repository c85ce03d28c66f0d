#include "suite/stats/change_point.h"

#include <gtest/gtest.h>

#include <cmath>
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

// The spread is the noise about the series' own course: neither a steady drift nor the step itself adds
// to it.
TEST(LikeliestChangePoint, ItsSpreadIsTheNoiseWithoutTheDriftOrTheStep) {
  const std::vector<double> drift{100, 98, 96, 94, 92, 90, 88, 86, 84, 82};
  EXPECT_DOUBLE_EQ(likeliestChangePoint(drift)->spread, 0);
  // Differences 1, -1, 1, -1, -20, 1, -1, 1, -1, about their median -1: 2, 0, 2, 0, 19, 2, 0, 2, 0, whose
  // median is 2 whatever the step.
  const std::vector<double> step{100, 101, 100, 101, 100, 80, 81, 80, 81, 80};
  EXPECT_NEAR(likeliestChangePoint(step)->spread, 1.4826 * 2 / std::sqrt(2.0), 1e-9);
}

TEST(LikeliestChangePoint, NoneForFewerThanThreeASide) {
  EXPECT_FALSE(likeliestChangePoint(std::vector<double>{1, 2, 3, 10, 11}));
  EXPECT_FALSE(likeliestChangePoint(std::vector<double>{}));
}

}  // namespace
}  // namespace suite
