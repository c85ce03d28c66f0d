#include "suite/stats/outliers.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace suite {
namespace {

struct OutlierCase {
  const char* name;
  std::vector<double> samples;
  Outliers expected;
};

void PrintTo(const OutlierCase& c, std::ostream* out) {
  *out << c.name;
}

class FindsOutliers : public ::testing::TestWithParam<OutlierCase> {};

TEST_P(FindsOutliers, ByTukeysFences) {
  EXPECT_EQ(tukeyOutliers(GetParam().samples), GetParam().expected);
}

// 10 to 17 has the quartiles 11.75 and 15.25: an interquartile range of 3.5, mild fences at 6.5 and
// 20.5, severe ones at 1.25 and 25.75.
INSTANTIATE_TEST_SUITE_P(
    Samples, FindsOutliers,
    ::testing::Values(OutlierCase{"None", {10, 11, 12, 13, 14, 15, 16, 17}, {}},
                      OutlierCase{"TooFewToTell", {1, 100, 1000}, {}},
                      OutlierCase{"HighMild", {10, 11, 12, 13, 14, 15, 16, 17, 23}, {0, 0, 1, 0}},
                      OutlierCase{"HighSevere", {10, 11, 12, 13, 14, 15, 16, 17, 40}, {0, 0, 0, 1}},
                      OutlierCase{"LowOfBothKinds", {-30, 3, 10, 11, 12, 13, 14, 15, 16, 17}, {1, 1, 0, 0}},
                      // With no spread at all, any other value lies beyond every fence.
                      OutlierCase{"FlatButOne", {5, 5, 5, 5, 5, 6}, {0, 0, 0, 1}}),
    [](const auto& test) { return test.param.name; });

TEST(Quantile, InterpolatesBetweenTheSortedSamples) {
  const std::vector<double> sorted{10, 20, 30, 40};
  EXPECT_DOUBLE_EQ(quantile(sorted, 0), 10);
  EXPECT_DOUBLE_EQ(quantile(sorted, 0.25), 17.5);
  EXPECT_DOUBLE_EQ(quantile(sorted, 0.5), 25);
  EXPECT_DOUBLE_EQ(quantile(sorted, 1), 40);
  EXPECT_DOUBLE_EQ(quantile(std::vector<double>{7}, 0.75), 7);
}

}  // namespace
}  // namespace suite
