/*
 * Runs hand-computed cases through one parameterized test that compares each figure of the
 * summary, and checks that no samples give neither a summary nor a median. Several cases are
 * unsorted, so a median taken without ordering them first would fail.
 */
#include "suite/stats/statistics.h"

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
  // Of a sample, dividing by n - 1: the squares of {4, 1, 3, 2} around 2.5 add up to 5, hence
  // sqrt(5 / 3). A single sample has to give 0 although n - 1 is 0.
  double stddev;
  // The median distance from the median, unscaled: around 11 the Outlier case has 1, 0, 1, 89 and
  // 1, so 1.
  double mad;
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
  EXPECT_DOUBLE_EQ(summary->mad, expected.mad);
}

INSTANTIATE_TEST_SUITE_P(
    Samples, Summarizes,
    ::testing::Values(SummaryCase{"One", {7}, 7, 7, 7, 7, 0, 0},
                      SummaryCase{"OddUnsorted", {5, 1, 3}, 3, 1, 5, 3, 2, 2},
                      SummaryCase{"EvenUnsorted", {4, 1, 3, 2}, 2.5, 1, 4, 2.5, std::sqrt(5.0 / 3), 1},
                      SummaryCase{"Repeated", {2, 2, 2, 2}, 2, 2, 2, 2, 0, 0},
                      // The MAD, unlike the standard deviation, hardly moves for one far sample.
                      SummaryCase{
                          "Outlier", {10, 11, 10, 100, 12}, 11, 10, 100, 28.6, std::sqrt(6375.2 / 4), 1}),
    [](const auto& test) { return test.param.name; });

TEST(Summarize, NothingOfNoSamples) {
  EXPECT_FALSE(summarize({}));
  EXPECT_FALSE(median({}));
}

}  // namespace
}  // namespace suite
