#include "suite/stats/rank_tests.h"

#include <gtest/gtest.h>

#include <vector>

namespace suite {
namespace {

// A well-known paired example (depression scores before and after a treatment, nine patients):
// V = 40, and the exact two-sided p-value is 20 / 512.
TEST(SignedRank, ExactWithoutTies) {
  const std::vector<double> before{1.83, 0.50, 1.62, 2.48, 1.68, 1.88, 1.55, 3.06, 1.30};
  const std::vector<double> after{0.878, 0.647, 0.598, 2.05, 1.06, 1.29, 1.06, 3.14, 1.29};
  std::vector<double> differences;
  for (std::size_t i = 0; i < before.size(); ++i) {
    differences.push_back(before[i] - after[i]);
  }
  EXPECT_DOUBLE_EQ(*signedRankPValue(differences), 20.0 / 512);
  // All five positive: the most extreme of 32 sign patterns, on either side.
  EXPECT_DOUBLE_EQ(*signedRankPValue(std::vector<double>{1, 2, 3, 4, 5}), 2.0 / 32);
  EXPECT_DOUBLE_EQ(*signedRankPValue(std::vector<double>{-1, -2, -3, -4, -5}), 2.0 / 32);
}

TEST(SignedRank, NormalApproximationWithTiesAndZerosDropped) {
  // Twelve differences besides the zero, with ties: W+ = 70.5; the normal approximation with the tie and
  // continuity corrections gives 0.01433.
  const std::vector<double> differences{1, 1, 2, 2, 2, 3, -1, 4, 5, -2, 3, 3, 0};
  EXPECT_NEAR(*signedRankPValue(differences), 0.0143312, 1e-6);
}

TEST(SignedRank, NothingToTell) {
  EXPECT_FALSE(signedRankPValue(std::vector<double>{}));
  EXPECT_DOUBLE_EQ(*signedRankPValue(std::vector<double>{0, 0, 0}), 1);
}

TEST(RankSum, ExactWithoutTies) {
  // A well-known two-sample example: W = 35, one-sided p 0.1272, so two-sided 0.2544.
  const std::vector<double> x{0.80, 0.83, 1.89, 1.04, 1.45, 1.38, 1.91, 1.64, 0.73, 1.46};
  const std::vector<double> y{1.15, 0.88, 0.90, 0.74, 1.21};
  EXPECT_NEAR(*rankSumPValue(x, y), 0.2544, 1e-4);
  EXPECT_DOUBLE_EQ(*rankSumPValue(y, x), *rankSumPValue(x, y));
  // Apart completely: 2 of the 20 ways to split six values into two threes.
  EXPECT_DOUBLE_EQ(*rankSumPValue(std::vector<double>{1, 2, 3}, std::vector<double>{4, 5, 6}), 0.1);
}

TEST(RankSum, NormalApproximationWithTies) {
  // U = 5 with ties; the normal approximation with the tie and continuity corrections gives 0.02394.
  EXPECT_NEAR(*rankSumPValue(std::vector<double>{1, 2, 2, 3, 3, 3, 5}, std::vector<double>{3, 4, 4, 5, 6, 6}),
              0.0239371, 1e-6);
  EXPECT_DOUBLE_EQ(*rankSumPValue(std::vector<double>{7, 7, 7}, std::vector<double>{7, 7}), 1);
  EXPECT_FALSE(rankSumPValue(std::vector<double>{}, std::vector<double>{1}));
}

TEST(RankSum, LargeSamplesFarApartAreSignificant) {
  std::vector<double> a;
  std::vector<double> b;
  for (int i = 0; i < 30; ++i) {
    a.push_back(100 + i % 7);
    b.push_back(90 + i % 7);
  }
  EXPECT_LT(*rankSumPValue(a, b), 1e-6);
}

}  // namespace
}  // namespace suite
