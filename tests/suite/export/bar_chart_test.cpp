#include "suite/export/bar_chart.h"
#include "suite/analysis/ratios.h"
#include "suite/export/html_report.h"
#include "suite/export/phase_chart.h"
#include "suite/export/ratio_plot.h"
#include "suite/export/svg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/occurrences.h"

namespace suite {
namespace {

using testing::occurrences;

// `rounds` rounds of ostra-oop and the Ostra edition `second`, each run's phases as `phases` makes them
// from its row and round.
BenchResult benchOf(const char* second, std::size_t rounds,
                    const std::function<PhaseTimes(std::size_t row, std::size_t round)>& phases) {
  BenchResult result;
  result.settings.rows = {benchRow({"ostra-oop", "ostra", "oop", ReportFormat::MinutesSeconds}),
                          benchRow({second, "ostra", "plain", ReportFormat::MinutesSeconds})};
  result.settings.runs = rounds;
  result.rounds = rounds;
  for (std::size_t round = 0; round < rounds; ++round) {
    for (std::size_t row = 0; row < 2; ++row) {
      RunRecord run;
      run.row = row;
      run.round = round;
      run.phases = phases(row, round);
      run.wallSeconds = 1.1;
      result.runs.push_back(run);
    }
  }
  return result;
}

TEST(BarChart, ABarWithWhiskersPerEditionAndPhaseAndLabelledAxes) {
  // Three successful runs of each at the least, so that every median has its interval.
  auto result = benchOf("a<b", 4, [](std::size_t, std::size_t round) {
    return PhaseTimes{1000 + round, 600, 100, 300};
  });
  result.runs.back().error = "crashed";
  const auto svg = barChartSvg(result);
  EXPECT_TRUE(svg.starts_with("<?xml")) << svg;
  EXPECT_TRUE(svg.ends_with("</svg>\n"));
  // Five groups of two bars, each bar with its whisker and two caps.
  EXPECT_EQ(occurrences(svg, "</title></rect>"), 10u);
  EXPECT_EQ(occurrences(svg, "class=\"whisker\""), 30u);
  for (const char* label : {"Time [ms]", "Phase", "Construction", "Destruction", "Find", "Total", "Wall",
                            "ostra-oop", "a&lt;b"}) {
    EXPECT_NE(svg.find(label), std::string::npos) << label;
  }
  EXPECT_EQ(svg.find("a<b"), std::string::npos);
  // Each median's label stands upright above its own bar: ostra-oop's construction, 600 ms.
  EXPECT_NE(svg.find("rotate(-90)\" class=\"value\">600.0</text>"), std::string::npos) << svg;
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
  run.row = 1;
  run.error = "crashed";
  result.runs.push_back(run);
  const auto svg = barChartSvg(result);
  EXPECT_EQ(occurrences(phaseChart(result).content, ">no data</text>"), 5u);
  EXPECT_EQ(occurrences(svg, "<title>ostra-oop "), 5u);
  // A family pair without a common round has no point in the ratio plot, and "no data" for each metric.
  EXPECT_NE(svg.find("Ratios: "), std::string::npos);
  EXPECT_EQ(occurrences(svg, "<circle"), 0u);
  EXPECT_EQ(occurrences(svg, ">no data</text>"), 5u + 5u);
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

// The x of the first circle whose title begins with `title`.
double circleX(const std::string& svg, const std::string& title) {
  const auto at = svg.find("<title>" + title);
  const auto circle = svg.rfind("<circle", at);
  const auto cx = svg.find("cx=\"", circle) + 4;
  return std::stod(svg.substr(cx, svg.find('"', cx) - cx));
}

TEST(BarChart, RatiosOnALogarithmicAxisInColoursOfTheirOwn) {
  // Construction twice as long in the first, destruction half as long, find the same.
  const auto result = benchOf("ostra-plain", 3, [](std::size_t row, std::size_t) {
    return PhaseTimes{row == 0 ? 740u : 700u, row == 0 ? 400u : 200u, row == 0 ? 40u : 80u, 300};
  });
  const auto svg = barChartSvg(result);
  const double twice = circleX(svg, "ostra-oop / ostra-plain Construction: 2.00");
  const double half = circleX(svg, "ostra-oop / ostra-plain Destruction: 0.50");
  const double same = circleX(svg, "ostra-oop / ostra-plain Find: 1.00");
  EXPECT_NEAR(twice - same, same - half, 0.2) << svg;
  EXPECT_GT(twice - same, 20);
  for (std::size_t e = 0; e < 7; ++e) {
    EXPECT_EQ(occurrences(svg, "<circle cx=\"") -
                  occurrences(svg, "fill=\"" + svg::colour(e) + "\"><title>ostra-oop / "),
              occurrences(svg, "<circle cx=\""));
  }
  EXPECT_NE(svg.find("(logarithmic axis)"), std::string::npos);
  // How to read a ratio, and what this bench's one kind sets over what.
  EXPECT_NE(svg.find("below 1 the first is faster"), std::string::npos);
  EXPECT_NE(svg.find(">design</text>"), std::string::npos);
  EXPECT_NE(svg.find(">" + ratioKindMeaning(RatioKind::Design) + "</text>"), std::string::npos);
  EXPECT_EQ(svg.find(">family</text>"), std::string::npos) << "only the kinds the bench has";
}

// The lowest and the highest ratio each have a tick beyond them, so that they are read off the axis.
TEST(BarChart, TheRatioAxisHasATickBelowTheLowestRatio) {
  const auto result = benchOf("ostra-plain", 3, [](std::size_t row, std::size_t) {
    return PhaseTimes{row == 0 ? 970u : 1000u, row == 0 ? 1290u : 1000u, 100, 300};
  });
  const auto plot = ratioPlot(result);
  ASSERT_TRUE(plot);
  const double lowest = circleX(plot->content, "ostra-oop / ostra-plain Construction: 0.97");
  const double highest = circleX(plot->content, "ostra-oop / ostra-plain Destruction: 1.29");
  std::vector<double> ticks;
  for (auto at = plot->content.find("text-anchor=\"middle\" class=\"tick\">"); at != std::string::npos;
       at = plot->content.find("text-anchor=\"middle\" class=\"tick\">", at + 1)) {
    const auto x = plot->content.rfind("<text x=\"", at) + 9;
    ticks.push_back(std::stod(plot->content.substr(x, plot->content.find('"', x) - x)));
  }
  ASSERT_FALSE(ticks.empty());
  EXPECT_LT(*std::min_element(ticks.begin(), ticks.end()), lowest);
  EXPECT_GT(*std::max_element(ticks.begin(), ticks.end()), highest);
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
    // Construction 2.0, 2.2, 2.4, ... times as long in the first.
    const auto result = benchOf("ostra-plain", c.rounds, [](std::size_t row, std::size_t round) {
      return PhaseTimes{1000, row == 0 ? 600 + 60 * round : 300, 100, 300};
    });
    const auto svg = barChartSvg(result);
    EXPECT_NE(svg.find(c.title), std::string::npos) << c.rounds << " rounds:\n" << svg;
  }
}

// The --chart file and the HTML report draw each picture by the one function: the same elements in both.
TEST(BarChart, HoldsThePicturesOfTheHtmlReport) {
  const auto result = benchOf("ostra-plain", 3, [](std::size_t row, std::size_t round) {
    return PhaseTimes{1000 + 10 * row, 600 + round, 100, 300};
  });
  const auto svg = barChartSvg(result);
  const auto html = htmlReport(result, {}, std::nullopt);
  const auto ratios = ratioPlot(result);
  ASSERT_TRUE(ratios.has_value());
  for (const auto& picture : {phaseChart(result), *ratios}) {
    const auto drawn = svg::inlineSvg(picture);
    EXPECT_NE(svg.find(drawn), std::string::npos) << drawn;
    EXPECT_NE(html.find(drawn), std::string::npos) << drawn;
  }
  // One below the other, styled as the page styles them.
  EXPECT_NE(svg.find("<g transform=\"translate(0 " + svg::number(phaseChart(result).height) + ")\">"),
            std::string::npos);
  EXPECT_NE(svg.find(std::string(svg::pictureStyle())), std::string::npos);
  EXPECT_NE(html.find(std::string(svg::pictureStyle())), std::string::npos);
}

}  // namespace
}  // namespace suite
