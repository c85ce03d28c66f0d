/*
 * Builds the forest plot in two passes. The first lists a heading for each pair and below it a row
 * for each compared metric, and widens a range around 1 to hold the medians and interval ends it
 * meets. That range then gives the axis and the number of rows gives the height, so nothing is
 * drawn until the list is complete. The second pass draws the rows from top to bottom, taking a
 * row's name and colour from its index into the pairs.
 */
#include "suite/export/ratio_plot.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "suite/analysis/estimates.h"
#include "suite/analysis/ratios.h"
#include "suite/run/metrics.h"
#include "suite/util/number_text.h"

namespace suite {

namespace {

// The plot gets the width that the two text columns leave: 1040 - 140 - 230 = 670.
constexpr double kWidth = 1040;
constexpr double kLabels = 140;   // the metric names, under their pair's heading
constexpr double kFigures = 230;  // the ratio, its interval and p
constexpr double kRow = 20;
constexpr double kTop = 40;

// `pair` is an index into the bench's pairs. A metric without a ratio still makes a row, which
// then reads "no data".
struct Row {
  std::size_t pair;
  std::optional<Metric> metric;  // none: the pair's heading
  std::optional<RatioEstimate> ratio;
};

}  // namespace

std::optional<svg::Picture> ratioPlot(const BenchResult& result) {
  const auto pairs = ratioPairs(result.settings.rows);
  if (pairs.empty()) {
    return std::nullopt;
  }
  std::vector<Row> rows;
  // Starting both ends at 1 keeps the line of equal times on the axis, even when the ratios all
  // lie on one side of it.
  double low = 1;
  double high = 1;
  for (std::size_t p = 0; p < pairs.size(); ++p) {
    rows.push_back({p, std::nullopt, std::nullopt});
    for (const auto metric : kComparedMetrics) {
      auto ratio = ratioEstimate(result, pairs[p], metric);
      if (ratio) {
        // Without an interval the median stands for both ends, so it alone widens the range.
        const auto interval = ratio->interval.value_or(Interval{ratio->median, ratio->median});
        low = std::min({low, ratio->median, interval.low});
        high = std::max({high, ratio->median, interval.high});
      }
      rows.push_back({p, metric, std::move(ratio)});
    }
  }
  // Ratios are positive; an interval end at 0 or below (impossible for times) is kept on the axis.
  low = std::max(low, 1e-3);
  // Taken in logarithms, so that both sides get equal room: 0.5 to 2 spans 1.386, which gives a
  // margin of 0.111 and asks for an axis from about 0.45 to 2.23. The floor of 0.03 keeps the ends
  // apart when no pair has a ratio and both are still 1, as a logarithmic axis needs low below
  // high.
  const double margin = std::max(std::log(high / low) * 0.08, 0.03);
  const double plotWidth = kWidth - kLabels - kFigures;
  const double plotBottom = kTop + kRow * static_cast<double>(rows.size());
  const auto x =
      svg::Axis::logarithmic(low / std::exp(margin), high * std::exp(margin), kLabels, kLabels + plotWidth);

  // The legend under the axis: how to read a ratio, and what each kind of pair here sets over what.
  std::vector<RatioKind> kinds;
  for (const auto& pair : pairs) {
    if (std::ranges::find(kinds, pair.kind) == kinds.end()) {
      kinds.push_back(pair.kind);
    }
  }
  const double legendTop = plotBottom + 56;
  svg::Picture picture{kWidth, legendTop + kRow * static_cast<double>(kinds.size()) + 8, {}};
  auto& out = picture.content;
  const auto confidence = confidenceText(kConfidence);
  out += svg::text(
      8, 16, "Ratios: median of the per-round ratios with its " + confidence + " interval (logarithmic axis)",
      R"(class="title")");
  out += svg::text(kWidth - kFigures + 12, kTop - 8, "ratio [" + confidence + " CI]", R"(class="tick")");
  out += svg::text(kWidth - 8, kTop - 8, "p", R"(text-anchor="end" class="tick")");
  out += svg::bottomGrid(x, kTop - 4, plotBottom,
                         {.grid = R"(class="grid")",
                          .label = R"(text-anchor="middle" class="tick")",
                          .mark = 1.0,
                          .markLine = R"(class="one")"});
  out += svg::text(kLabels + plotWidth / 2, plotBottom + 32,
                   "ratio: the first of the pair's time over the second's; below 1 the first is faster",
                   R"(text-anchor="middle" class="tick")");
  for (std::size_t k = 0; k < kinds.size(); ++k) {
    const double y = legendTop + kRow * static_cast<double>(k) + 4;
    out += svg::text(8, y, ratioKindName(kinds[k]), R"(class="pair")");
    out += svg::text(kLabels, y, ratioKindMeaning(kinds[k]));
  }
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const auto& row = rows[r];
    // The first row has its centre at 50, the second at 70. Text is set 4 lower because its y is
    // the baseline.
    const double centre = kTop + kRow * (static_cast<double>(r) + 0.5);
    const std::string name = ratioLabel(result, pairs[row.pair]);
    const auto colour = svg::ratioColour(row.pair);
    if (!row.metric) {
      if (r > 0) {
        out += svg::line(8, centre - kRow / 2, kWidth - 8, centre - kRow / 2, R"(class="grid")");
      }
      out += svg::text(8, centre + 4, name + " (" + ratioKindName(pairs[row.pair].kind) + ")",
                       R"(class="pair" )" + svg::attribute("fill", colour));
      continue;
    }
    const auto& metric = metricInfo(*row.metric);
    out += svg::text(kLabels - 8, centre + 4, metric.label, R"(text-anchor="end")");
    if (!row.ratio) {
      out += svg::text(kLabels + 4, centre + 4, "no data", R"(class="none")");
      continue;
    }
    const auto& ratio = *row.ratio;
    const auto figures = ratioWithInterval(ratio);
    // The interval is drawn before the dot, since SVG paints later elements over earlier ones.
    if (ratio.interval) {
      out += svg::line(x(ratio.interval->low), centre, x(ratio.interval->high), centre,
                       svg::attribute("stroke", colour) + R"( stroke-width="2")");
    }
    out += svg::circle(x(ratio.median), centre, 4.5, svg::attribute("fill", colour),
                       name + " " + std::string(metric.label) + ": " + figures);
    out += svg::text(kWidth - kFigures + 12, centre + 4, figures, R"(class="figure")");
    out += svg::text(kWidth - 8, centre + 4, ratio.pValue ? pValueText(*ratio.pValue) : "–",
                     R"(text-anchor="end" class="figure")");
  }
  return picture;
}

}  // namespace suite
