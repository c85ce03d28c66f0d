#include "suite/export/bar_chart.h"
#include "suite/export/svg.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "tests/support/occurrences.h"

namespace suite {
namespace {

using testing::occurrences;

TEST(BarChart, ABarWithWhiskersPerEditionAndPhaseAndLabelledAxes) {
  BenchResult result;
  result.settings.rows = {benchRow({"ostra-oop", "ostra", "oop", ReportFormat::MinutesSeconds}),
                          benchRow({"a<b", "ostra", "plain", ReportFormat::MinutesSeconds})};
  result.settings.runs = 2;
  result.rounds = 2;
  for (std::size_t round = 0; round < 2; ++round) {
    for (std::size_t edition = 0; edition < 2; ++edition) {
      RunRecord run;
      run.edition = edition;
      run.round = round;
      run.phases = {1000 + round, 600, 100, 300};
      run.wallSeconds = 1.1;
      result.runs.push_back(run);
    }
  }
  result.runs.back().error = "crashed";
  const auto svg = barChartSvg(result);
  EXPECT_TRUE(svg.starts_with("<?xml")) << svg;
  EXPECT_TRUE(svg.ends_with("</svg>\n"));
  // Five groups of two bars, each bar with its whisker and two caps.
  EXPECT_EQ(occurrences(svg, "</title></rect>"), 10u);
  EXPECT_EQ(occurrences(svg, "stroke=\"#222222\" stroke-width=\"1.5\""), 30u);
  for (const char* label : {"Time [ms]", "Phase", "Construction", "Destruction", "Find", "Total", "Wall",
                            "ostra-oop", "a&lt;b"}) {
    EXPECT_NE(svg.find(label), std::string::npos) << label;
  }
  EXPECT_EQ(svg.find("a<b"), std::string::npos);
  // Each median's label stands upright above its own bar: ostra-oop's construction, 600 ms.
  EXPECT_NE(svg.find("rotate(-90)\" font-size=\"10\">600.0</text>"), std::string::npos) << svg;
  // The ratio panel: one point per compared metric of the one pair, each with its interval.
  EXPECT_NE(svg.find("Ratios: median of the per-round ratios"), std::string::npos);
  EXPECT_EQ(occurrences(svg, "<title>ostra-oop / a&lt;b "), 5u);
  EXPECT_EQ(svg.find("no data"), std::string::npos);
}

TEST(BarChart, AnEditionWithoutASuccessfulRunIsMarked) {
  BenchResult result;
  result.settings.rows = {benchRow({"ostra-oop", "ostra", "oop", ReportFormat::MinutesSeconds}),
                          benchRow({"kestle-oop", "kestle", "oop", ReportFormat::HoursMillis})};
  RunRecord run;
  run.phases = {1000, 600, 100, 300};
  result.runs = {run};
  run.edition = 1;
  run.error = "crashed";
  result.runs.push_back(run);
  const auto svg = barChartSvg(result);
  EXPECT_EQ(occurrences(svg, ">no data</text>"), 5u);
  EXPECT_EQ(occurrences(svg, "<title>ostra-oop "), 5u);
  // A family pair without a common round has no point in the ratio panel.
  EXPECT_NE(svg.find("Ratios: "), std::string::npos);
  EXPECT_EQ(occurrences(svg, "<circle"), 1u);  // the legend's
}

TEST(BarChart, NoRatiosForASingleEdition) {
  BenchResult result;
  result.settings.rows = {benchRow({"ostra-oop", "ostra", "oop", ReportFormat::MinutesSeconds})};
  EXPECT_EQ(barChartSvg(result).find("ratio"), std::string::npos);
}

TEST(BarChart, NoBarsWithoutSuccessfulRuns) {
  BenchResult result;
  result.settings.rows = {benchRow({"ostra-oop", "ostra", "oop", ReportFormat::MinutesSeconds})};
  const auto svg = barChartSvg(result);
  EXPECT_EQ(occurrences(svg, "<title>"), 0u);
  EXPECT_TRUE(svg.ends_with("</svg>\n"));
}

// The y of the first circle whose title begins with `title`.
double circleY(const std::string& svg, const std::string& title) {
  const auto at = svg.find("<title>" + title);
  const auto circle = svg.rfind("<circle", at);
  const auto cy = svg.find("cy=\"", circle) + 4;
  return std::stod(svg.substr(cy, svg.find('"', cy) - cy));
}

TEST(BarChart, RatiosOnALogarithmicAxisInColoursOfTheirOwn) {
  BenchResult result;
  result.settings.rows = {benchRow({"ostra-oop", "ostra", "oop", ReportFormat::MinutesSeconds}),
                          benchRow({"ostra-plain", "ostra", "plain", ReportFormat::MinutesSeconds})};
  result.rounds = 3;
  for (std::size_t round = 0; round < 3; ++round) {
    for (std::size_t edition = 0; edition < 2; ++edition) {
      RunRecord run;
      run.edition = edition;
      run.round = round;
      // Construction twice as long in the first, destruction half as long, find the same.
      run.phases = {edition == 0 ? 740u : 700u, edition == 0 ? 400u : 200u, edition == 0 ? 40u : 80u, 300};
      run.wallSeconds = 0.8;
      result.runs.push_back(run);
    }
  }
  const auto svg = barChartSvg(result);
  const double twice = circleY(svg, "ostra-oop / ostra-plain Construction: 2.00");
  const double half = circleY(svg, "ostra-oop / ostra-plain Destruction: 0.50");
  const double same = circleY(svg, "ostra-oop / ostra-plain Find: 1.00");
  EXPECT_NEAR(same - twice, half - same, 0.2) << svg;
  EXPECT_GT(same - twice, 20);
  for (std::size_t e = 0; e < 7; ++e) {
    EXPECT_EQ(occurrences(svg, "<circle cx=\"") -
                  occurrences(svg, "fill=\"" + svg::colour(e) + "\"><title>ostra-oop / "),
              occurrences(svg, "<circle cx=\""));
  }
  EXPECT_NE(svg.find("Ratio (logarithmic)"), std::string::npos);
}

// A ratio's tooltip gives its interval as the summary does: with the confidence where fewer rounds than
// the asked confidence needs leave it short of it.
TEST(BarChart, ARatiosTooltipShowsAConfidenceThatFallsShort) {
  struct Case {
    std::size_t rounds;
    const char* title;
  };
  for (const Case& c :
       {Case{3, "<title>ostra-oop / ostra-plain Construction: 2.20 [2.00, 2.40] (75.0%)</title>"},
        Case{6, "<title>ostra-oop / ostra-plain Construction: 2.50 [2.00, 3.00]</title>"}}) {
    BenchResult result;
    result.settings.rows = {benchRow({"ostra-oop", "ostra", "oop", ReportFormat::MinutesSeconds}),
                            benchRow({"ostra-plain", "ostra", "plain", ReportFormat::MinutesSeconds})};
    result.rounds = c.rounds;
    for (std::size_t round = 0; round < c.rounds; ++round) {
      for (std::size_t edition = 0; edition < 2; ++edition) {
        RunRecord run;
        run.edition = edition;
        run.round = round;
        // Construction 2.0, 2.2, 2.4, ... times as long in the first.
        run.phases = {1000, edition == 0 ? 600 + 60 * round : 300, 100, 300};
        run.wallSeconds = 1.1;
        result.runs.push_back(run);
      }
    }
    const auto svg = barChartSvg(result);
    EXPECT_NE(svg.find(c.title), std::string::npos) << c.rounds << " rounds:\n" << svg;
  }
}

}  // namespace
}  // namespace suite
