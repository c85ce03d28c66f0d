/*
 * Draws a grouped bar chart as SVG: a group for each compared metric and, within it, a bar for
 * each settings row, with its interval as a whisker. A first pass computes the estimates and their
 * highest value, because the axis must be scaled before anything is placed. The second pass draws
 * from those stored estimates. A row keeps its position and colour in every group, and the legend
 * repeats the colours.
 */
#include "suite/export/phase_chart.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "suite/analysis/estimates.h"
#include "suite/run/metrics.h"
#include "suite/util/number_text.h"

namespace suite {

namespace {

constexpr double kWidth = 1040;
constexpr double kLeft = 70;     // the time axis, its ticks and its label
constexpr double kLegend = 190;  // right of the plot: the rows' colours
constexpr double kTop = 52;      // the title and what the phases are
constexpr double kBottom = 50;   // the phases' names and the axis's
constexpr double kPlotHeight = 250;
// From 12 rows on the legend sets the plot's height: 20 * 13 = 260 exceeds 250.
constexpr double kLegendRow = 20;
// Above the highest whisker: the median written upright over it.
constexpr double kLabelRoom = 36;

}  // namespace

svg::Picture phaseChart(const BenchResult& result) {
  const auto& settings = result.settings;
  const std::size_t rows = settings.rows.size();
  std::vector<std::vector<std::optional<Estimate>>> estimates(rows);
  double highest = 0;
  for (std::size_t row = 0; row < rows; ++row) {
    for (const auto metric : kComparedMetrics) {
      // Stored in the order of kComparedMetrics, and also when empty, so that estimates[row][m]
      // below matches metric m.
      const auto& found = estimates[row].emplace_back(estimate(result, row, metric));
      if (found) {
        // A whisker can end above its median, so both count; without an interval the 0.0 changes
        // nothing.
        highest = std::max({highest, found->summary.median, found->interval ? found->interval->high : 0.0});
      }
    }
  }
  // Taller where the legend needs it.
  const double plotHeight = std::max(kPlotHeight, kLegendRow * static_cast<double>(rows + 1));
  const double plotWidth = kWidth - kLeft - kLegend;
  const double baseline = kTop + plotHeight;
  // Stretches the range so that the highest value stays kLabelRoom below the top. With a height of
  // 250 and a highest value of 100 it asks for 100 * 250 / 214, about 116.8, which puts 100 at 214
  // units up and leaves 36.
  const auto y = svg::Axis::upTo(highest * plotHeight / (plotHeight - kLabelRoom), 6, baseline, kTop);

  svg::Picture picture{kWidth, baseline + kBottom, {}};
  auto& out = picture.content;
  out +=
      svg::text(kLeft, 16, "Median of each phase [ms] with its " + confidenceText(kConfidence) + " interval",
                R"(class="title")");
  out +=
      svg::text(kLeft, 34,
                "Construction, Destruction, Find and Total as each edition timed them (its trace, else its "
                "report); Wall as the runner measures the press",
                R"(class="tick")");
  // The grid goes in before the bars, since SVG paints later elements over earlier ones.
  out += svg::leftGrid(y, kLeft, kLeft + plotWidth, svg::kUprightGrid, 6);
  out += svg::line(kLeft, kTop, kLeft, baseline, R"(class="axis")");
  out += svg::rotatedText(18, kTop + plotHeight / 2, "Time [ms]", R"(text-anchor="middle")");
  out += svg::text(kLeft + plotWidth / 2, baseline + 40, "Phase", R"(text-anchor="middle")");

  // Each group leaves a fifth of its width as a gap.
  const double groupWidth = plotWidth / static_cast<double>(std::size(kComparedMetrics));
  // The max avoids a division by zero when there are no rows. A group 156 wide with 4 rows gives
  // bars of 156 * 0.8 / 4 = 31.2.
  const double barWidth = groupWidth * 0.8 / static_cast<double>(std::max<std::size_t>(rows, 1));
  for (std::size_t m = 0; m < std::size(kComparedMetrics); ++m) {
    const auto& metric = metricInfo(kComparedMetrics[m]);
    // Starting a tenth in splits the gap evenly: the bars span 0.1 to 0.9 of the group, centred on
    // its name at 0.5.
    const double groupLeft = kLeft + (static_cast<double>(m) + 0.1) * groupWidth;
    out += svg::text(kLeft + (static_cast<double>(m) + 0.5) * groupWidth, baseline + 20, metric.label,
                     R"(text-anchor="middle")");
    for (std::size_t row = 0; row < rows; ++row) {
      const double x = groupLeft + static_cast<double>(row) * barWidth;
      const double centre = x + barWidth / 2;
      // Upright, so that it stays over its bar however thin.
      const auto upright = [&](double bottom, std::string_view content, std::string_view attributes) {
        return svg::rotatedText(centre + 3.5, bottom, content, attributes);
      };
      const auto& found = estimates[row][m];
      if (!found) {
        // The slot stays reserved, so the other rows' bars do not shift.
        out += upright(baseline - 4, "no data", R"(class="value none")");
        continue;
      }
      const double median = found->summary.median;
      std::string title =
          settings.label(row) + " " + std::string(metric.label) + ": " + measureText(median) + " ms";
      double labelBottom = y(median);
      if (found->interval) {
        title += ' ';
        title += intervalWithConfidence(*found->interval, measureText);
      }
      // One unit is left free on each side of the bar, and a very thin bar is still drawn 1 wide.
      out += svg::rect(x + 1, y(median), std::max(barWidth - 2, 1.0), baseline - y(median),
                       svg::attribute("fill", svg::colour(row)), title);
      if (found->interval) {
        // Half the length of a whisker's end stroke: 5 for a bar 20 wide, and at most 7 for wide
        // ones.
        const double cap = std::min(barWidth / 4, 7.0);
        const double low = y(found->interval->low);
        const double high = y(found->interval->high);
        out += svg::line(centre, low, centre, high, R"(class="whisker")");
        out += svg::line(centre - cap, low, centre + cap, low, R"(class="whisker")");
        out += svg::line(centre - cap, high, centre + cap, high, R"(class="whisker")");
        // SVG's y grows downwards, so the smaller value is the higher point, and the label clears
        // the whisker as well as the bar.
        labelBottom = std::min(labelBottom, high);
      }
      out += upright(labelBottom - 4, measureText(median), R"(class="value")");
    }
  }

  const double legendLeft = kLeft + plotWidth + 24;
  out += svg::text(legendLeft, kTop + 4, "Edition", R"(class="title")");
  for (std::size_t row = 0; row < rows; ++row) {
    // The last swatch ends 20 * rows + 8 below kTop, within the plot height of at least 20 * (rows
    // + 1).
    const double rowTop = kTop + 16 + static_cast<double>(row) * kLegendRow;
    out += svg::rect(legendLeft, rowTop, 12, 12, svg::attribute("fill", svg::colour(row)));
    out += svg::text(legendLeft + 20, rowTop + 10, settings.label(row));
  }
  return picture;
}

}  // namespace suite
