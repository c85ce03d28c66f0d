#include "suite/stats/rank_tests.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace suite {
namespace {

// The references come from scipy 1.10. Exact p-values with ties or zeros come from its permutation test
// over every sign flip or split, zeros dropped first (zero_method="wilcox"):
//   w = lambda x, axis: np.sum(rankdata(abs(x), axis=axis) * (x > 0), axis=axis)
//   permutation_test((d[d != 0],), w, permutation_type="samples", n_resamples=np.inf, vectorized=True)
//   u = lambda x, y, axis: mannwhitneyu(x, y, axis=axis).statistic
//   permutation_test((x, y), u, permutation_type="independent", n_resamples=np.inf, vectorized=True)
// and the others from wilcoxon and mannwhitneyu themselves, as each case says.

struct SignedRankCase {
  const char* name;
  std::vector<double> differences;
  double p;
};

void PrintTo(const SignedRankCase& c, std::ostream* out) {
  *out << c.name;
}

class SignedRank : public ::testing::TestWithParam<SignedRankCase> {};

TEST_P(SignedRank, MatchesScipy) {
  EXPECT_NEAR(*signedRankPValue(GetParam().differences), GetParam().p, 1e-12 + 1e-9 * GetParam().p);
}

// 300 and 250 differences, beyond the exact count: the normal approximation, ties and zeros.
std::vector<double> manyDifferences(int count, int step, int modulus, double offset) {
  std::vector<double> out;
  for (int i = 0; i < count; ++i) {
    out.push_back((i * step) % modulus - offset);
  }
  return out;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SignedRank,
    ::testing::Values(
        // Depression scores before less after, nine patients: wilcoxon(before, after, method="exact").
        SignedRankCase{"NineWithoutTies",
                       {1.83 - 0.878, 0.50 - 0.647, 1.62 - 0.598, 2.48 - 2.05, 1.68 - 1.06, 1.88 - 1.29,
                        1.55 - 1.06, 3.06 - 3.14, 1.30 - 1.29},
                       0.0390625},
        // wilcoxon(d, method="exact"): the least p of five, on either side.
        SignedRankCase{"FiveAbove", {1, 2, 3, 4, 5}, 0.0625},
        SignedRankCase{"FiveBelow", {-1, -2, -3, -4, -5}, 0.0625},
        // Permutation test: five equal differences, which the normal approximation calls 0.037.
        SignedRankCase{"FiveEqual", {3, 3, 3, 3, 3}, 0.0625},
        SignedRankCase{"TiesAndAZero", {1, 1, 2, 2, 2, 3, -1, 4, 5, -2, 3, 3, 0}, 0.01171875},
        SignedRankCase{"TenWithTies", {5, 5, 6, 4, 5, 7, 5, 6, -1, 5}, 0.00390625},
        SignedRankCase{"TiesOfBothSignsAndZeros", {-2, -2, 1, 3, 3, 3, -4, 5, 0, 0, 6}, 0.2265625},
        SignedRankCase{"TwentyWithTies",
                       {-4.0, 3.5, -2.0, 4.0,  -1.5, 6.0,  -1.0, 6.5,  1.0, 7.0,
                        1.5,  9.0, 2.0,  -3.5, 4.0,  -3.0, 4.5,  -1.0, 5.0, -0.5},
                       0.049388885498046875},
        SignedRankCase{"AllTied", {1, -1, 1, -1, 1, 1}, 0.6875},
        // wilcoxon(d, zero_method="wilcox", correction=True, method="approx"), d as manyDifferences.
        SignedRankCase{"ThreeHundredApproximated", manyDifferences(300, 37, 23, 9), 1.9701306167230897e-06},
        SignedRankCase{"TwoHundredFiftyApproximated", manyDifferences(250, 11, 17, 7.5),
                       0.11528654903341211}),
    [](const auto& test) { return test.param.name; });

TEST(SignedRankPValue, NothingToTell) {
  EXPECT_FALSE(signedRankPValue(std::vector<double>{}));
  EXPECT_DOUBLE_EQ(*signedRankPValue(std::vector<double>{0, 0, 0}), 1);
  EXPECT_DOUBLE_EQ(*signedRankPValue(std::vector<double>{4}), 1);
}

struct RankSumCase {
  const char* name;
  std::vector<double> first;
  std::vector<double> second;
  double p;
};

void PrintTo(const RankSumCase& c, std::ostream* out) {
  *out << c.name;
}

class RankSum : public ::testing::TestWithParam<RankSumCase> {};

TEST_P(RankSum, MatchesScipyEitherWayRound) {
  const auto& c = GetParam();
  const double tolerance = 1e-12 + 1e-9 * c.p;
  EXPECT_NEAR(*rankSumPValue(c.first, c.second), c.p, tolerance);
  EXPECT_NEAR(*rankSumPValue(c.second, c.first), c.p, tolerance);
}

// `count` values from `base` up, spread by `step` modulo `modulus`.
std::vector<double> manySamples(int count, double base, int step, int modulus) {
  std::vector<double> out;
  for (int i = 0; i < count; ++i) {
    out.push_back(base + (i * step) % modulus);
  }
  return out;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RankSum,
    ::testing::Values(
        // mannwhitneyu(x, y, method="exact").
        RankSumCase{"TenAgainstFive",
                    {0.80, 0.83, 1.89, 1.04, 1.45, 1.38, 1.91, 1.64, 0.73, 1.46},
                    {1.15, 0.88, 0.90, 0.74, 1.21},
                    0.2544122544122544},
        RankSumCase{"ThreeWhollyApart", {1, 2, 3}, {4, 5, 6}, 0.1},
        // Permutation tests.
        RankSumCase{
            "SevenAgainstSixWithTies", {1, 2, 2, 3, 3, 3, 5}, {3, 4, 4, 5, 6, 6}, 0.019813519813519812},
        RankSumCase{"TenAgainstTenWholeMilliseconds",
                    {100, 101, 101, 102, 103, 103, 103, 104, 105, 101},
                    {102, 104, 104, 105, 106, 106, 107, 103, 108, 105},
                    0.003713005260992877},
        RankSumCase{"MostlyEqual", {44, 46, 46, 46, 46}, {46, 46, 46, 47, 47}, 0.2777777777777778},
        RankSumCase{
            "FourAgainstTwelve", {7, 9, 9, 12}, {1, 2, 3, 3, 4, 5, 6, 6, 7, 8, 9, 10}, 0.03736263736263736},
        RankSumCase{"AllEqual", {7, 7, 7}, {7, 7}, 1},
        // mannwhitneyu(x, y, method="asymptotic", use_continuity=True), x and y as manySamples.
        RankSumCase{"FortyAgainstFortyApproximated", manySamples(40, 100, 13, 9), manySamples(40, 103, 7, 9),
                    1.8013773243244216e-05},
        RankSumCase{"SixtyAgainstFiftyApproximated", manySamples(60, 200, 5, 31), manySamples(50, 205, 3, 29),
                    0.024499487489868483}),
    [](const auto& test) { return test.param.name; });

TEST(RankSumPValue, NoneWithoutSamples) {
  EXPECT_FALSE(rankSumPValue(std::vector<double>{}, std::vector<double>{1}));
  EXPECT_FALSE(rankSumPValue(std::vector<double>{1}, std::vector<double>{}));
}

// The least p-values are those of the most extreme outcome, so that a test table shows when a count
// cannot reach a significance at all.
TEST(LeastPValue, OfTheMostExtremeOutcome) {
  EXPECT_DOUBLE_EQ(leastSignedRankPValue(std::vector<double>{1, 2, 3, 4, 5}), 0.0625);
  EXPECT_DOUBLE_EQ(leastSignedRankPValue(std::vector<double>{1, 0, 3, 0, 5, 6}), 0.125);
  EXPECT_DOUBLE_EQ(leastSignedRankPValue(std::vector<double>{0}), 1);
  EXPECT_DOUBLE_EQ(*signedRankPValue(std::vector<double>{1, 2, 3, 4, 5}),
                   leastSignedRankPValue(std::vector<double>{1, 2, 3, 4, 5}));
  EXPECT_EQ(signedRankCountFor(0.05), 6u);
  EXPECT_EQ(signedRankCountFor(0.01), 8u);
  EXPECT_EQ(signedRankCountFor(1), 2u);

  EXPECT_NEAR(leastRankSumPValue(3, 3), 0.1, 1e-12);
  EXPECT_NEAR(leastRankSumPValue(5, 5), 2.0 / 252, 1e-12);
  EXPECT_NEAR(*rankSumPValue(std::vector<double>{1, 2, 3}, std::vector<double>{4, 5, 6}),
              leastRankSumPValue(3, 3), 1e-12);
  EXPECT_EQ(leastRankSumPValue(0, 4), 1);
  EXPECT_EQ(rankSumCountFor(0.05), 4u);
  EXPECT_LT(leastRankSumPValue(1000, 1000), 1e-300);
}

TEST(RankSumTailCount, TheRankOfBauersIntervalEnds) {
  // Five against five: P(U <= 2) = 4 / 252 and P(U <= 3) = 7 / 252 around 0.025, so the ends are the
  // 3rd smallest and largest of the 25 ratios.
  EXPECT_EQ(rankSumTailCount(5, 5, 0.025), 3u);
  EXPECT_EQ(rankSumTailCount(5, 5, 0.0158), 2u);
  EXPECT_EQ(rankSumTailCount(10, 10, 0.025), 24u);
  // Three against three: even U = 0 has 1 / 20 > 0.025.
  EXPECT_EQ(rankSumTailCount(3, 3, 0.025), 0u);
  EXPECT_EQ(rankSumTailCount(3, 4, 0.025), 0u);
  EXPECT_EQ(rankSumTailCount(3, 5, 0.025), 1u);
  // Beyond the exact count, the normal approximation: 400 * 400 / 2 - 1.96 * sqrt(400^2 * 801 / 12) + 0.5.
  EXPECT_EQ(rankSumTailCount(400, 400, 0.025), 73595u);
}

}  // namespace
}  // namespace suite
