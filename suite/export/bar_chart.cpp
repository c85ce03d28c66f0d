/*
 * Draws a bench result as one SVG document by appending elements to a string. barChartSvg gathers
 * the summaries first, because the highest maximum fixes the time axis, and then draws the grid,
 * the bars and the legend. When there are editions to compare, it has ratioPanel add a second plot
 * below. Both plots use the same left and right margins and so line up. Each has a local `y` that
 * maps a value to a position; SVG counts downwards, so larger values get smaller coordinates.
 */
#include "suite/export/bar_chart.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>
#include <vector>

#include "suite/analysis/ratios.h"
#include "suite/export/svg.h"
#include "suite/run/metrics.h"
#include "suite/util/number_text.h"

namespace suite {

namespace {

using svg::begin;
using svg::colour;
using svg::escaped;
using svg::line;
using svg::logAxis;
using svg::logTickLabel;
using svg::niceStep;
using svg::number;
using svg::ratioColour;
using svg::rotatedText;
using svg::text;
using svg::tickLabel;

// Sizes in SVG user units. The left margin holds the tick labels and the right one the legend,
// which leaves a plot 960 - 90 - 230 = 640 wide and 540 - 70 - 80 = 390 high.
constexpr double kWidth = 960;
constexpr double kHeight = 540;
constexpr double kLeft = 90;
constexpr double kRight = 230;
constexpr double kTop = 70;
constexpr double kBottom = 80;
constexpr double kRatioHeight = 330;
// Below the bars: per compared metric, each ratio's median as a point with its interval, around a line
// at 1 (as fast as each other), on a logarithmic axis: half as fast lies as far from 1 as twice as fast.
std::string ratioPanel(const BenchResult& result, const std::vector<RatioPair>& pairs, double top) {
  // An estimate that exists, with its indexes into `pairs` and kComparedMetrics. Missing estimates
  // get no point, so a position in `points` says nothing about pair or metric.
  struct Point {
    std::size_t pair;
    std::size_t metric;
    RatioEstimate ratio;
  };
  std::vector<Point> points;
  // Both ends start at 1, so the reference line is on the axis even when all ratios lie on one
  // side of it.
  double low = 1;
  double high = 1;
  for (std::size_t p = 0; p < pairs.size(); ++p) {
    for (std::size_t m = 0; m < std::size(kComparedMetrics); ++m) {
      if (const auto ratio = ratioEstimate(result, pairs[p], kComparedMetrics[m])) {
        points.push_back({p, m, *ratio});
        // Without an interval the median stands in for both ends, which leaves the range as the
        // median set it.
        const auto interval = ratio->interval.value_or(Interval{ratio->median, ratio->median});
        low = std::min({low, ratio->median, interval.low});
        high = std::max({high, ratio->median, interval.high});
      }
    }
  }
  // Ratios are positive; an interval end at 0 or below (impossible for times) is kept on the axis.
  low = std::max(low, 1e-3);
  // A tenth of the logarithmic span is added at each end, and at least 0.02, so that the axis
  // keeps a height when all ratios are 1. For 0.5 to 2 the margin is about 0.139, which asks for
  // an axis from about 0.435 to 2.297.
  const double margin = std::max(std::log(high / low) * 0.1, 0.02);
  const auto axis = logAxis(low / std::exp(margin), high * std::exp(margin));
  // `y` captures these by reference, so they must hold the ends of the axis before anything is
  // placed.
  low = axis.low;
  high = axis.high;
  const double panelTop = top + 40;
  const double plotHeight = kRatioHeight - 90;
  const double plotWidth = kWidth - kLeft - kRight;
  // `high` lies at the top edge and `low` at the bottom. The maximum keeps the logarithm away from
  // values at or below 0 and draws them on the bottom edge. On an axis from 0.5 to 2, the value 1
  // falls halfway.
  const auto y = [&](double v) {
    return panelTop + std::log(high / std::max(v, low)) / std::log(high / low) * plotHeight;
  };
  std::string svg =
      text(kLeft, top + 18,
           "Ratios: median of the per-round ratios with its " + confidenceText(kConfidence) + " interval",
           "font-size=\"15\" font-weight=\"bold\"");
  const auto& ticks = axis.ticks;
  for (const double tick : ticks) {
    svg += line(kLeft, y(tick), kLeft + plotWidth, y(tick), "stroke=\"#eeeeee\"");
    svg += text(kLeft - 8, y(tick) + 4, logTickLabel(tick, ticks), "text-anchor=\"end\"");
  }
  svg += line(kLeft, y(1), kLeft + plotWidth, y(1), "stroke=\"#333333\" stroke-dasharray=\"4 3\"");
  svg += line(kLeft, panelTop, kLeft, panelTop + plotHeight, "stroke=\"#333333\"");
  svg += rotatedText(28, panelTop + plotHeight / 2, "Ratio (logarithmic)",
                     "text-anchor=\"middle\" font-size=\"14\"");
  const double groupWidth = plotWidth / std::size(kComparedMetrics);
  // The caller draws no panel without pairs, so the divisor is at least 1.
  const double slot = groupWidth * 0.8 / static_cast<double>(pairs.size());
  for (std::size_t m = 0; m < std::size(kComparedMetrics); ++m) {
    svg += text(kLeft + (m + 0.5) * groupWidth, panelTop + plotHeight + 20,
                metricInfo(kComparedMetrics[m]).label, "text-anchor=\"middle\" font-size=\"14\"");
  }
  for (const auto& point : points) {
    // The middle of the pair's slot, with a tenth of the group free on either side. In a group 100
    // wide with two pairs a slot is 40, and the points stand at 30 and 70.
    const double x = kLeft + point.metric * groupWidth + groupWidth * 0.1 + (point.pair + 0.5) * slot;
    // Taken by pair index, as in the legend, so that the two agree. The name hides svg::colour
    // inside this loop.
    const std::string colour = ratioColour(point.pair);
    const auto& ratio = point.ratio;
    if (ratio.interval) {
      const std::string stroke = "stroke=\"" + colour + "\" stroke-width=\"1.5\"";
      svg += line(x, y(ratio.interval->low), x, y(ratio.interval->high), stroke);
      svg += line(x - 4, y(ratio.interval->low), x + 4, y(ratio.interval->low), stroke);
      svg += line(x - 4, y(ratio.interval->high), x + 4, y(ratio.interval->high), stroke);
    }
    const std::string title = ratioLabel(result, pairs[point.pair]) + " " +
                              std::string(metricInfo(kComparedMetrics[point.metric]).label) + ": " +
                              ratioWithInterval(ratio);
    // Browsers show the title element as a tooltip, which gives the exact figures behind the
    // point.
    svg += "<circle cx=\"" + number(x) + "\" cy=\"" + number(y(ratio.median)) + "\" r=\"4\" fill=\"" +
           colour + "\"><title>" + escaped(title) + "</title></circle>\n";
  }
  const double legendLeft = kLeft + plotWidth + 24;
  svg += text(legendLeft, panelTop + 4, "Ratio", "font-weight=\"bold\"");
  for (std::size_t p = 0; p < pairs.size(); ++p) {
    const double rowTop = panelTop + 18 + p * 22;
    svg += "<circle cx=\"" + number(legendLeft + 7) + "\" cy=\"" + number(rowTop + 7) + "\" r=\"5\" fill=\"" +
           ratioColour(p) + "\"/>\n";
    svg += text(legendLeft + 18, rowTop + 11, ratioLabel(result, pairs[p]), "font-size=\"11\"");
  }
  return svg;
}

}  // namespace

std::string barChartSvg(const BenchResult& result) {
  const auto& editions = result.settings.rows;
  // At least 1, so that the bar width is not a division by zero when there are no editions.
  const std::size_t editionCount = std::max<std::size_t>(editions.size(), 1);
  // Indexed by edition, then by position in kComparedMetrics. Missing summaries are stored as
  // empty optionals so that the second index stays in step.
  std::vector<std::vector<std::optional<Summary>>> summaries(editions.size());
  double highest = 0;
  for (std::size_t e = 0; e < editions.size(); ++e) {
    for (const auto metric : kComparedMetrics) {
      summaries[e].push_back(summary(result, e, metric));
      if (summaries[e].back()) {
        highest = std::max(highest, summaries[e].back()->max);
      }
    }
  }
  // Room above the highest whisker for its label, which stands upright above its bar.
  const double step = niceStep(highest > 0 ? highest * 1.15 : 1, 6);
  // Rounded up to a whole step, so the topmost grid line closes the plot. A maximum of 200 asks
  // for 230, and with a step of 50 the axis would end at 250. Without data it covers at least 0 to
  // 1, which keeps `y` from dividing by zero.
  const double top = step * std::ceil((highest > 0 ? highest * 1.15 : 1) / step);
  const double plotWidth = kWidth - kLeft - kRight;
  const double plotHeight = kHeight - kTop - kBottom;
  const double baseline = kTop + plotHeight;
  const auto y = [&](double v) { return baseline - v / top * plotHeight; };
  const auto pairs = ratioPairs(editions);
  // The page grows under the same condition that adds the ratio panel at the end; the two must
  // stay together.
  const double height = kHeight + (pairs.empty() ? 0 : kRatioHeight);

  std::string svg = begin(kWidth, height);
  const std::size_t runs = result.rounds;
  svg += text(kLeft, 30,
              "vantrel bench: median of " + std::to_string(runs) + (runs == 1 ? " run" : " runs") +
                  " per edition, whiskers from min to max",
              "font-size=\"17\" font-weight=\"bold\"");
  svg += text(kLeft, 52,
              "Construction, Destruction, Find and Total as each edition reports them; "
              "Wall as the runner measures the press",
              "font-size=\"12\" fill=\"#444444\"");

  // Grid and time axis.
  for (double tick = 0; tick <= top + step / 2; tick += step) {
    // The loop runs to half a step past `top`, because the rounding of repeated additions could
    // otherwise drop the last line. The first tick is exactly 0, so the comparison for the darker
    // baseline is reliable.
    svg += line(kLeft, y(tick), kLeft + plotWidth, y(tick),
                tick == 0 ? "stroke=\"#333333\"" : "stroke=\"#dddddd\"");
    svg += text(kLeft - 8, y(tick) + 4, tickLabel(tick, step), "text-anchor=\"end\"");
  }
  svg += line(kLeft, kTop, kLeft, baseline, "stroke=\"#333333\"");
  svg += rotatedText(28, kTop + plotHeight / 2, "Time [ms]", "text-anchor=\"middle\" font-size=\"14\"");
  svg += text(kLeft + plotWidth / 2, kHeight - 22, "Phase", "text-anchor=\"middle\" font-size=\"14\"");

  // Bars: each group leaves a fifth of its width as a gap.
  const double groupWidth = plotWidth / std::size(kComparedMetrics);
  const double barWidth = groupWidth * 0.8 / static_cast<double>(editionCount);
  const auto upright = [](double x, double bottom, const std::string& content, std::string_view attributes) {
    return rotatedText(x + 3.5, bottom, content, attributes);
  };
  for (std::size_t g = 0; g < std::size(kComparedMetrics); ++g) {
    const double groupLeft = kLeft + g * groupWidth + groupWidth * 0.1;
    svg += text(kLeft + (g + 0.5) * groupWidth, baseline + 22, metricInfo(kComparedMetrics[g]).label,
                "text-anchor=\"middle\" font-size=\"14\"");
    for (std::size_t e = 0; e < editions.size(); ++e) {
      const auto& stats = summaries[e][g];
      const double x = groupLeft + e * barWidth;
      const double centre = x + barWidth / 2;
      // The edition keeps its place in the group, so the other bars stand at the same offset in
      // each group.
      if (!stats) {
        svg += upright(centre, baseline - 4, "no data", "font-size=\"10\" fill=\"#777777\"");
        continue;
      }
      const auto fill = colour(e);
      const double barTop = y(stats->median);
      // One unit is left free on each side, which puts a gap of 2 between neighbours. The
      // rectangle hangs from its top edge, so its height is the distance down to the baseline.
      svg += "<rect x=\"" + number(x + 1) + "\" y=\"" + number(barTop) + "\" width=\"" +
             number(barWidth - 2) + "\" height=\"" + number(baseline - barTop) + "\" fill=\"" + fill +
             "\"><title>" + escaped(result.settings.label(e)) + " " +
             escaped(metricInfo(kComparedMetrics[g]).label) + ": median " + number(stats->median) +
             " ms, min " + number(stats->min) + ", max " + number(stats->max) + "</title></rect>\n";
      // A cap reaches a quarter of the bar's width to each side, 8 at most, so the caps of
      // neighbouring bars do not touch.
      const double cap = std::min(barWidth / 4, 8.0);
      const char* whisker = "stroke=\"#222222\" stroke-width=\"1.5\"";
      svg += line(centre, y(stats->min), centre, y(stats->max), whisker);
      svg += line(centre - cap, y(stats->min), centre + cap, y(stats->min), whisker);
      svg += line(centre - cap, y(stats->max), centre + cap, y(stats->max), whisker);
      // The label stands above the whisker to stay clear of it, but the number is the median.
      svg += upright(centre, y(stats->max) - 4, measureText(stats->median), "font-size=\"10\"");
    }
  }

  // Legend.
  const double legendLeft = kLeft + plotWidth + 24;
  svg += text(legendLeft, kTop + 4, "Edition", "font-weight=\"bold\"");
  for (std::size_t e = 0; e < editions.size(); ++e) {
    const double rowTop = kTop + 18 + e * 24;
    svg += "<rect x=\"" + number(legendLeft) + "\" y=\"" + number(rowTop) +
           "\" width=\"14\" height=\"14\" fill=\"" + colour(e) + "\"/>\n";
    svg += text(legendLeft + 22, rowTop + 12, result.settings.label(e));
  }
  if (!pairs.empty()) {
    svg += ratioPanel(result, pairs, kHeight);
  }

  svg += "</svg>\n";
  return svg;
}

}  // namespace suite
