#include "suite/scale/scale_chart.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "suite/scale/scale.h"
#include "tests/support/occurrences.h"
#include "tests/support/ostra_editions.h"
#include "tests/support/scale_points.h"

namespace suite {
namespace {

using testing::occurrences;

using testing::kOop;
using testing::point;

TEST(ScaleChart, ALinePerEditionAndPhaseAndPerEditionsMemory) {
  ScaleResult result;
  result.settings.editions = {
      kOop, {.name = "a<b", .family = "x", .design = "oop", .format = ReportFormat::HoursMillis}};
  for (std::size_t e = 0; e < 2; ++e) {
    for (const auto& phase : scalePhases()) {
      for (const long budget : kScaleBudgets) {
        result.points.push_back(
            point(e, phase.phase, budget, static_cast<double>(budget), 4000 + budget / 10));
      }
    }
  }
  const auto svg = scaleChartSvg(result);
  EXPECT_TRUE(svg.starts_with("<?xml")) << svg.substr(0, 80);
  EXPECT_TRUE(svg.ends_with("</svg>\n"));
  // Two editions times three phases, two memory lines and three in the legend.
  EXPECT_EQ(occurrences(svg, "<polyline"), 2u * 3 + 2 + 3);
  EXPECT_NE(svg.find("a&lt;b"), std::string::npos);
  EXPECT_EQ(svg.find("a<b"), std::string::npos);
  // Both budget axes in powers of ten; the exact budget where a point tells its figure.
  EXPECT_EQ(svg.find(">1 000 000<"), std::string::npos);
  EXPECT_EQ(occurrences(svg, ">10⁶<"), 2u);
  // One repetition is no median.
  EXPECT_NE(svg.find("Each point the ns per entry of one microbenchmark"), std::string::npos);
  // 4000 + budget / 10 KiB over `budget` entries: 102.4 bytes per entry.
  EXPECT_NE(svg.find("ostra-oop at 1 000 000: 102.4 bytes per entry"), std::string::npos);
}

// The labels of the cost axis, which stand left of it, bottom up.
std::vector<std::string> costLabels(const std::string& svg) {
  std::vector<std::string> labels;
  const std::string start = "<text x=\"82.0\" ";
  for (auto at = svg.find(start); at != std::string::npos; at = svg.find(start, at + 1)) {
    const auto open = svg.find('>', at) + 1;
    labels.push_back(svg.substr(open, svg.find("</text>", open) - open));
  }
  return labels;
}

// The cost axis labels its decades, and 2 and 5 times them where a decade is tall enough to hold three
// labels: over three decades, not over eleven.
TEST(ScaleChart, LabelsTwoAndFiveBetweenTheDecadesWhereTheyFit) {
  const auto chartOf = [](double lowest, double highest) {
    ScaleResult result;
    result.settings.editions = {kOop};
    const auto phases = scalePhases();
    for (std::size_t i = 0; i < kScaleBudgets.size(); ++i) {
      auto made = point(0, phases[0].phase, kScaleBudgets[i], static_cast<double>(kScaleBudgets[i]), 4000);
      made.nsPerEntry = i == 0 ? lowest : highest;
      result.points.push_back(made);
    }
    return scaleChartSvg(result);
  };
  EXPECT_EQ(costLabels(chartOf(3, 400)),
            (std::vector<std::string>{"1", "2", "5", "10", "20", "50", "100", "200", "500", "1000"}));
  EXPECT_EQ(costLabels(chartOf(1e-4, 1e7)),
            (std::vector<std::string>{"0.0001", "0.001", "0.01", "0.1", "1", "10", "100", "1000", "10000",
                                      "100000", "1000000", "10000000"}));
}

}  // namespace
}  // namespace suite
