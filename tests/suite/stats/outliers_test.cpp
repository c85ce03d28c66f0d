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

TEST_P(FindsOutliers, ByTukeysFencesAtLeastAMillisecondApart) {
  EXPECT_EQ(tukeyOutliers(GetParam().samples, 1), GetParam().expected);
}

// 10 to 18 and one more have the quartiles 12.25 and 16.75: an interquartile range of 4.5, mild fences
// at 5.5 and 23.5, severe ones at -1.25 and 30.25.
INSTANTIATE_TEST_SUITE_P(
    Samples, FindsOutliers,
    ::testing::Values(OutlierCase{"None", {10, 11, 12, 13, 14, 15, 16, 17, 18, 19}, {}},
                      OutlierCase{"HighMild", {10, 11, 12, 13, 14, 15, 16, 17, 18, 26}, {0, 0, 1, 0}},
                      OutlierCase{"HighSevere", {10, 11, 12, 13, 14, 15, 16, 17, 18, 40}, {0, 0, 0, 1}},
                      // Quartiles 10.5 and 15.5: mild below 3, severe below -4.5.
                      OutlierCase{
                          "LowOfBothKinds", {-30, 2, 10, 11, 12, 13, 14, 15, 16, 17, 18}, {1, 1, 0, 0}},
                      // Nine runs tell too little, however far one lies.
                      OutlierCase{"TooFewToTell", {10, 10, 10, 10, 10, 10, 10, 10, 1000}, {}},
                      // Whole milliseconds with no spread: a millisecond off is the clock's step, not an
                      // outlier; the range counts as 1, so the fences stand 1.5 and 3 beyond.
                      OutlierCase{"FlatButOneStep", {5, 5, 5, 5, 5, 5, 5, 5, 5, 6}, {}},
                      OutlierCase{"FlatButOneFarOff", {5, 5, 5, 5, 5, 5, 5, 5, 5, 9}, {0, 0, 0, 1}},
                      OutlierCase{"FlatButTwoSteps", {44, 46, 46, 46, 46, 46, 46, 46, 46, 46}, {0, 1, 0, 0}},
                      // Fractions of a millisecond apart: the floor keeps 101.0 in.
                      OutlierCase{"FineButWithinAMillisecond",
                                  {100.2, 100.4, 100.3, 100.1, 100.2, 100.3, 100.4, 100.2, 100.3, 101.0},
                                  {}}),
    [](const auto& test) { return test.param.name; });

TEST(TukeyOutliers, TheFloorIsTheGivenResolution) {
  const std::vector<double> samples{100.2, 100.4, 100.3, 100.1, 100.2, 100.3, 100.4, 100.2, 100.3, 101.0};
  EXPECT_EQ(tukeyOutliers(samples, 0.01), (Outliers{0, 0, 0, 1}));
}

// The two-sided critical values of Grubbs' tables (Grubbs and Beck, Technometrics 14 (1972), at 5 %).
TEST(GrubbsCritical, IsTheTablesValue) {
  EXPECT_NEAR(grubbsCritical(3, 0.05), 1.155, 0.001);
  EXPECT_NEAR(grubbsCritical(10, 0.05), 2.290, 0.001);
  EXPECT_NEAR(grubbsCritical(20, 0.05), 2.709, 0.001);
}

TEST(GrubbsOutlier, TheFurthestSampleWhenItLiesBeyondTheCriticalValue) {
  const std::vector<double> steady{10.1, 9.9, 10.0, 10.2, 9.8, 10.0, 10.1, 9.9, 10.0, 10.0};
  EXPECT_FALSE(grubbsOutlier(steady, 0.05, 0));
  auto apart = steady;
  apart[6] = 11.5;
  EXPECT_EQ(grubbsOutlier(apart, 0.05, 0), 6u);
  // Apart by less than the spread the samples are measured in: not an outlier.
  EXPECT_FALSE(grubbsOutlier(apart, 0.05, 1));
  EXPECT_FALSE(grubbsOutlier(std::vector<double>{1, 2}, 0.05, 0));
  EXPECT_FALSE(grubbsOutlier(std::vector<double>(10, 5.0), 0.05, 0));
}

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
