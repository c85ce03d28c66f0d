#include "suite/chart.h"

#include <gtest/gtest.h>

#include <string>

namespace suite {
namespace {

std::size_t count(const std::string& text, const std::string& part) {
  std::size_t found = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++found;
  }
  return found;
}

TEST(BarChart, ABarWithWhiskersPerEditionAndPhaseAndLabelledAxes) {
  BenchResult result;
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
  result.runs.back().error = "crashed";
  const auto svg = barChartSvg(result);
  EXPECT_TRUE(svg.starts_with("<?xml")) << svg;
  EXPECT_TRUE(svg.ends_with("</svg>\n"));
  // Five groups of two bars, each bar with its whisker and two caps.
  EXPECT_EQ(count(svg, "<title>"), 10u);
  EXPECT_EQ(count(svg, "stroke-width=\"1.5\""), 30u);
  for (const char* label : {"Time [ms]", "Phase", "Construction", "Destruction", "Find", "Total", "Wall",
                            "ostra-oop", "a&lt;b"}) {
    EXPECT_NE(svg.find(label), std::string::npos) << label;
  }
  EXPECT_EQ(svg.find("a<b"), std::string::npos);
}

// The family and design ratios of the summary, on the total time.
TEST(BarChart, ListsTheRatiosOfTheTotalTime) {
  BenchResult result;
  result.settings.editions = {{"ostra-oop", "ostra", "oop", ReportFormat::MinutesSeconds},
                              {"kestle-oop", "kestle", "oop", ReportFormat::HoursMillis},
                              {"lone-plain", "lone", "plain", ReportFormat::HoursMillis}};
  result.settings.runs = 1;
  for (std::size_t edition = 0; edition < 2; ++edition) {
    RunRecord run;
    run.edition = edition;
    run.phases.total = edition == 0 ? 400 : 600;
    result.runs.push_back(run);
  }
  const auto svg = barChartSvg(result);
  EXPECT_NE(svg.find("Total, median ratio"), std::string::npos) << svg;
  EXPECT_NE(svg.find("kestle-oop / ostra-oop  1.50"), std::string::npos) << svg;
  EXPECT_EQ(count(svg, " / "), 1u) << "no other pair shares family or design";
}

TEST(BarChart, NoBarsWithoutSuccessfulRuns) {
  BenchResult result;
  result.settings.editions = {{"ostra-oop", "ostra", "oop", ReportFormat::MinutesSeconds}};
  const auto svg = barChartSvg(result);
  EXPECT_EQ(count(svg, "<title>"), 0u);
  EXPECT_TRUE(svg.ends_with("</svg>\n"));
}

}  // namespace
}  // namespace suite
