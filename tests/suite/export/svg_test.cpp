/*
 * Checks the helpers that the charts are drawn with: where axis ticks fall, how far a logarithmic
 * axis reaches, how ticks are labelled and which colours are used.
 */
#include "suite/export/svg.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace suite::svg {
namespace {

struct TicksCase {
  const char* name;
  double low;
  double high;
  int steps;
  std::vector<double> ticks;
};

// GoogleTest finds this overload by argument type and prints the name when a case fails, not the
// raw bytes.
void PrintTo(const TicksCase& c, std::ostream* out) {
  *out << c.name;
}

class NiceTicks : public ::testing::TestWithParam<TicksCase> {};

TEST_P(NiceTicks, StepByOneTwoOrFiveTimesAPowerOfTen) {
  const auto& c = GetParam();
  const auto ticks = niceTicks(c.low, c.high, c.steps);
  ASSERT_EQ(ticks.size(), c.ticks.size());
  for (std::size_t i = 0; i < ticks.size(); ++i) {
    EXPECT_NEAR(ticks[i], c.ticks[i], 1e-9) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, NiceTicks,
    ::testing::Values(TicksCase{"MillisecondsNotOddFigures", 24.8, 31.7, 4, {26, 28, 30}},
                      TicksCase{"FromZero", 0, 1188, 6, {0, 200, 400, 600, 800, 1000}},
                      TicksCase{"PercentAroundZero", -45, 45, 4, {-40, -20, 0, 20, 40}},
                      TicksCase{"Twentieths", 0.91, 1.17, 4, {0.95, 1.0, 1.05, 1.1, 1.15}},
                      TicksCase{"Empty", 3, 3, 4, {}}));

TEST(LogAxis, OneTwoFiveTicksInsideOrWidenedWhereThatStretchesLittle) {
  // Widening to the next ticks would reach from 0.2 to 5, so the ends stay as given. From 0.6 to
  // 3.2 it takes only 0.5 to 5.
  const auto inside = logAxis(0.4, 3.2);
  EXPECT_EQ(inside.ticks, (std::vector<double>{0.5, 1, 2}));
  EXPECT_EQ(inside.low, 0.4);
  EXPECT_EQ(inside.high, 3.2);
  const auto widened = logAxis(0.6, 3.2);
  EXPECT_EQ(widened.ticks, (std::vector<double>{0.5, 1, 2, 5}));
  EXPECT_EQ(widened.low, 0.5);
  EXPECT_EQ(widened.high, 5);
  // Close around 1, a widened axis would squeeze every ratio into its middle.
  const auto narrow = logAxis(0.92, 1.12);
  EXPECT_EQ(narrow.low, 0.92);
  EXPECT_EQ(narrow.high, 1.12);
  // So short a range falls back to even steps of 0.05.
  ASSERT_EQ(narrow.ticks.size(), 4u);
  EXPECT_NEAR(narrow.ticks[0], 0.95, 1e-9);
  EXPECT_NEAR(narrow.ticks[3], 1.1, 1e-9);
}

TEST(TickLabels, AsManyDecimalsAsTheStepNeeds) {
  EXPECT_EQ(tickLabel(30, 2), "30");
  EXPECT_EQ(tickLabel(0.3, 0.1), "0.3");
  EXPECT_EQ(tickLabel(1.05, 0.05), "1.05");
  const std::vector<double> series{0.2, 0.5, 1, 2, 5};
  EXPECT_EQ(logTickLabel(0.5, series), "0.5");
  EXPECT_EQ(logTickLabel(2, series), "2");
  // Doubling from 0.5 is not an even step of 0.5, though 2 lies three of them from 0.5.
  const std::vector<double> doubling{0.5, 1, 2};
  EXPECT_EQ(logTickLabel(1, doubling), "1");
  const std::vector<double> even{0.95, 1.0, 1.05};
  // The step of 0.05 needs two decimals, so 1 is padded to match its neighbours.
  EXPECT_EQ(logTickLabel(1.0, even), "1.00");
}

// A shared colour would make a ratio look like an edition.
TEST(Palettes, RatiosHaveColoursNoEditionHas) {
  for (std::size_t r = 0; r < 6; ++r) {
    for (std::size_t e = 0; e < 7; ++e) {
      EXPECT_NE(ratioColour(r), colour(e)) << r << " " << e;
    }
  }
}

}  // namespace
}  // namespace suite::svg
