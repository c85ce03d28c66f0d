/*
 * Renders hand-made BenchResults with barChartSvg and examines the SVG as plain text, without
 * parsing it. Bars are counted by their titles and whiskers by their stroke width, while labels
 * and ratios are found by the markup around them, so a change of the markup has to be followed
 * here. No bench is run: the tests fill in only the fields the chart needs.
 */
#include "suite/chart.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace suite {
namespace {

// Goes on one character after each hit, so overlapping hits count too: "aa" is found twice in
// "aaa".
std::size_t count(const std::string& text, const std::string& part) {
  std::size_t found = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++found;
  }
  return found;
}

TEST(BarChart, ABarWithWhiskersPerEditionAndPhaseAndLabelledAxes) {
  BenchResult result;
  // The second edition's name holds a character that is markup in XML, to see it escaped in the
  // labels.
  result.settings.editions = {{"ostra-oop", "ostra", "oop", ReportFormat::MinutesSeconds},
                              {"a<b", "ostra", "plain", ReportFormat::MinutesSeconds}};
  result.settings.runs = 2;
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
  // The last run is the second edition's in round 1. Marking it failed leaves that edition a
  // single good run, which still has to give its five bars.
  result.runs.back().error = "crashed";
  const auto svg = barChartSvg(result);
  EXPECT_TRUE(svg.starts_with("<?xml")) << svg;
  EXPECT_TRUE(svg.ends_with("</svg>\n"));
  // Five groups of two bars, each bar with its whisker and two caps.
  EXPECT_EQ(count(svg, "<title>"), 10u);
  // Ten bars with one whisker and two caps each make 30 lines of this width.
  EXPECT_EQ(count(svg, "stroke-width=\"1.5\""), 30u);
  for (const char* label : {"Time [ms]", "Phase", "Construction", "Destruction", "Find", "Total", "Wall",
                            "ostra-oop", "a&lt;b"}) {
    EXPECT_NE(svg.find(label), std::string::npos) << label;
  }
  EXPECT_EQ(svg.find("a<b"), std::string::npos);
}

TEST(BarChart, ShowsTheMedianRatioOfTheTotalsPerPair) {
  BenchResult result;
  result.settings.editions = {{"merrow-oop", "merrow", "oop", ReportFormat::HoursMillis},
                              {"merrow-plain", "merrow", "plain", ReportFormat::HoursMillis},
                              {"kestle-oop", "kestle", "oop", ReportFormat::HoursMillis}};
  result.settings.runs = 1;
  for (std::size_t edition = 0; edition < 3; ++edition) {
    RunRecord run;
    run.edition = edition;
    // Totals of 100, 200 and 300, so the first edition's ratios are 100/200 = 0.50 and 100/300 =
    // 0.33.
    run.phases.total = 100 * (edition + 1);
    result.runs.push_back(run);
  }
  const auto svg = barChartSvg(result);
  EXPECT_NE(svg.find("Total ratio (median)"), std::string::npos) << svg;
  // Each label is followed by its ratio.
  const std::pair<const char*, const char*> rows[] = {{">merrow-oop / merrow-plain<", ">0.50<"},
                                                      {">merrow-oop / kestle-oop<", ">0.33<"}};
  for (const auto& [label, ratio] : rows) {
    const auto at = svg.find(label);
    ASSERT_NE(at, std::string::npos) << label;
    // The ratio is the next text, right after its label.
    const auto next = svg.find("<text", at);
    ASSERT_NE(next, std::string::npos) << label;
    // Compares two positions: where the ratio is found, and the bracket that closes the next text
    // tag. They are equal only if the ratio is that element's whole content; a ratio further down
    // gives another position.
    EXPECT_EQ(svg.find(ratio, next), svg.find('>', next)) << label;
  }
  EXPECT_EQ(svg.find("merrow-plain / kestle-oop"), std::string::npos) << "no design in common";
}

TEST(BarChart, NoRatiosForASingleEdition) {
  BenchResult result;
  result.settings.editions = {{"ostra-oop", "ostra", "oop", ReportFormat::MinutesSeconds}};
  // One edition has no partner, so even the heading of the ratios is left out.
  EXPECT_EQ(barChartSvg(result).find("ratio"), std::string::npos);
}

TEST(BarChart, NoBarsWithoutSuccessfulRuns) {
  BenchResult result;
  // An edition is set but has no runs: there is nothing to draw as a bar, yet the document must
  // still be closed properly.
  result.settings.editions = {{"ostra-oop", "ostra", "oop", ReportFormat::MinutesSeconds}};
  const auto svg = barChartSvg(result);
  EXPECT_EQ(count(svg, "<title>"), 0u);
  EXPECT_TRUE(svg.ends_with("</svg>\n"));
}

}  // namespace
}  // namespace suite
