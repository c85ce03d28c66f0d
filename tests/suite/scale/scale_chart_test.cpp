#include "suite/scale/scale_chart.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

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

}  // namespace
}  // namespace suite
