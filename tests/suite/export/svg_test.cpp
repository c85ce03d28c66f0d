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

// Every value has a tick at or beyond it on each side, so that the lowest points of a plot are read off a
// tick below them.
TEST(LogAxis, OneTwoFiveTicksWidenedToATickBeyondEachEnd) {
  const auto widened = logAxis(0.6, 3.2);
  EXPECT_EQ(widened.ticks, (std::vector<double>{0.5, 1, 2, 5}));
  EXPECT_EQ(widened.low, 0.5);
  EXPECT_EQ(widened.high, 5);
  const auto both = logAxis(0.4, 3.2);
  EXPECT_EQ(both.ticks, (std::vector<double>{0.2, 0.5, 1, 2, 5}));
  // Over many powers of ten the widening stretches little.
  const auto wide = logAxis(0.003, 700);
  EXPECT_EQ(wide.low, 0.002);
  EXPECT_EQ(wide.high, 1000);
  // Close around 1, a 1-2-5 axis would squeeze every ratio into its middle: even steps, out to a step
  // beyond each end.
  const auto narrow = logAxis(0.92, 1.12);
  EXPECT_NEAR(narrow.low, 0.9, 1e-9);
  EXPECT_NEAR(narrow.high, 1.15, 1e-9);
  ASSERT_EQ(narrow.ticks.size(), 6u);
  EXPECT_NEAR(narrow.ticks[0], 0.9, 1e-9);
  EXPECT_NEAR(narrow.ticks[5], 1.15, 1e-9);
  // A value on a tick needs none beyond it.
  const auto onTicks = logAxis(0.95, 1.1);
  EXPECT_NEAR(onTicks.low, 0.95, 1e-9);
  EXPECT_NEAR(onTicks.high, 1.1, 1e-9);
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

TEST(Axis, LaysValuesInProportionOrByTheirLogarithms) {
  const Axis linear(Axis::Scale::Linear, 0, 200, 300, 100, {});
  EXPECT_DOUBLE_EQ(linear(0), 300);
  EXPECT_DOUBLE_EQ(linear(50), 250);
  EXPECT_DOUBLE_EQ(linear(200), 100);
  const Axis logarithmic(Axis::Scale::Logarithmic, 0.5, 2, 0, 100, {});
  EXPECT_DOUBLE_EQ(logarithmic(1), 50);
  EXPECT_DOUBLE_EQ(logarithmic(2), 100);
  // No logarithm below the axis: it stays at its end.
  EXPECT_DOUBLE_EQ(logarithmic(0), 0);
}

TEST(Axis, UpToTheFirstTickThatReachesTheHighest) {
  const auto axis = Axis::upTo(433, 6, 300, 0);
  ASSERT_EQ(axis.ticks().size(), 6u);
  EXPECT_EQ(axis.ticks().front().label, "0");
  EXPECT_EQ(axis.ticks().back().label, "500");
  EXPECT_DOUBLE_EQ(axis.high(), 500);
  // A tick exactly at the highest ends it there.
  EXPECT_DOUBLE_EQ(Axis::upTo(500, 5, 300, 0).high(), 500);
  // Nothing measured still spans an axis.
  const auto empty = Axis::upTo(0, 6, 300, 0);
  EXPECT_GT(empty.high(), empty.low());
  EXPECT_EQ(Axis::logarithmic(0.4, 3.2, 0, 100).ticks().at(2).label, "1");
}

TEST(Grid, ALineAndALabelPerTickAndTheMarkedValueAsItsOwn) {
  const Axis axis(Axis::Scale::Linear, 0, 10, 100, 0, {{0, "0"}, {5, ""}, {10, "10"}});
  const auto left =
      leftGrid(axis, 20, 200, {.grid = "g", .label = "l", .minor = "m", .mark = 0.0, .markLine = "k"});
  EXPECT_EQ(left,
            "<line x1=\"20.0\" y1=\"100.0\" x2=\"200.0\" y2=\"100.0\" k/>\n"
            "<text x=\"12.0\" y=\"104.0\" l>0</text>\n"
            "<line x1=\"20.0\" y1=\"50.0\" x2=\"200.0\" y2=\"50.0\" m/>\n"
            "<line x1=\"20.0\" y1=\"0.0\" x2=\"200.0\" y2=\"0.0\" g/>\n"
            "<text x=\"12.0\" y=\"4.0\" l>10</text>\n");
  // A marked value that is no tick is drawn all the same; no grid style, no line.
  const Axis ratios(Axis::Scale::Linear, 0.5, 1.5, 0, 100, {{0.75, "0.75"}});
  EXPECT_EQ(bottomGrid(ratios, 10, 90, {.grid = {}, .label = "l", .mark = 1.0, .markLine = "one"}),
            "<text x=\"25.0\" y=\"106.0\" l>0.75</text>\n"
            "<line x1=\"50.0\" y1=\"10.0\" x2=\"50.0\" y2=\"90.0\" one/>\n");
}

TEST(Elements, EscapeTheirTextsAndCarryTheirTooltips) {
  EXPECT_EQ(rect(1, 2, 3, 4, R"(fill="red")", "a<b & \"c\""),
            "<rect x=\"1.0\" y=\"2.0\" width=\"3.0\" height=\"4.0\" fill=\"red\"><title>a&lt;b &amp; "
            "&quot;c&quot;</title></rect>\n");
  EXPECT_EQ(circle(1, 2, 3, attribute("fill", "#fff")),
            "<circle cx=\"1.0\" cy=\"2.0\" r=\"3.0\" fill=\"#fff\"/>\n");
  EXPECT_EQ(polyline({{1, 2}, {3, 4}}, "stroke=\"#000\""),
            "<polyline points=\"1.0,2.0 3.0,4.0\" stroke=\"#000\"/>\n");
  EXPECT_EQ(text(1, 2, "x > y"), "<text x=\"1.0\" y=\"2.0\">x &gt; y</text>\n");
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
