/*
 * Checks the summary of a set of samples and the judgement of how widely they spread. summarize
 * returns an optional that is empty without samples; relativeSpread and isWideSpread work on the
 * summary it gives.
 */
#include "suite/statistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <vector>

namespace suite {
namespace {

struct SummaryCase {
  const char* name;
  std::vector<double> samples;
  double median;
  double min;
  double max;
  double mean;
  double stddev;
};

void PrintTo(const SummaryCase& c, std::ostream* out) {
  *out << c.name;
}

class Summarizes : public ::testing::TestWithParam<SummaryCase> {};

TEST_P(Summarizes, KnownSamples) {
  const auto& expected = GetParam();
  const auto summary = summarize(expected.samples);
  ASSERT_TRUE(summary);
  EXPECT_EQ(summary->count, expected.samples.size());
  EXPECT_DOUBLE_EQ(summary->median, expected.median);
  EXPECT_DOUBLE_EQ(summary->min, expected.min);
  EXPECT_DOUBLE_EQ(summary->max, expected.max);
  EXPECT_DOUBLE_EQ(summary->mean, expected.mean);
  EXPECT_NEAR(summary->stddev, expected.stddev, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    Samples, Summarizes,
    ::testing::Values(SummaryCase{"One", {7}, 7, 7, 7, 7, 0},
                      SummaryCase{"OddUnsorted", {5, 1, 3}, 3, 1, 5, 3, 2},
                      SummaryCase{"EvenUnsorted", {4, 1, 3, 2}, 2.5, 1, 4, 2.5, std::sqrt(5.0 / 3)},
                      SummaryCase{"Repeated", {2, 2, 2, 2}, 2, 2, 2, 2, 0},
                      SummaryCase{
                          "Outlier", {10, 11, 10, 100, 12}, 11, 10, 100, 28.6, std::sqrt(6375.2 / 4)}),
    [](const auto& test) { return test.param.name; });

TEST(Summarize, NothingOfNoSamples) {
  EXPECT_FALSE(summarize({}));
  EXPECT_FALSE(median({}));
}

// The spread is the range over the median: (120 - 100) / 100 = 0.2 is not yet wide, 0.21 is. With
// a median of 0 it is 0 for equal samples and infinite otherwise.
TEST(Spread, FlagsARangeWiderThanAFifthOfTheMedian) {
  const struct {
    std::vector<double> samples;
    double spread;
    bool wide;
  } cases[] = {
      {{100}, 0, false},     {{100, 100, 120}, 0.2, false}, {{100, 100, 121}, 0.21, true},
      {{0, 0, 0}, 0, false}, {{0, 0, 1}, INFINITY, true},
  };
  for (const auto& c : cases) {
    const auto summary = summarize(c.samples);
    ASSERT_TRUE(summary);
    EXPECT_DOUBLE_EQ(relativeSpread(*summary), c.spread) << ::testing::PrintToString(c.samples);
    EXPECT_EQ(isWideSpread(*summary), c.wide) << ::testing::PrintToString(c.samples);
  }
}

}  // namespace
}  // namespace suite
