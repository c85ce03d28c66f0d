/*
 * Draws trends as SVG charts and sets them in one HTML page with its style inline. The page is
 * built in a single pass that opens a section whenever the row changes, so the trends of one row
 * must follow each other. A chart first finds the span of its values, fixes the axes from it, and
 * then appends shapes in painting order: grid, levels, steps, whiskers, the joined medians and, on
 * top, the points. Points sit in the middle of equal slots, steps on the borders between slots.
 */
#include "suite/history/trend_page.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "suite/analysis/estimates.h"
#include "suite/analysis/run_warnings.h"
#include "suite/history/history_text.h"
#include "suite/util/number_text.h"

namespace suite {

namespace {

constexpr double kWidth = 540;
constexpr double kLeft = 64;  // the value axis, its ticks and its label
constexpr double kRight = 16;
constexpr double kTop = 44;     // the title and the steps' sizes
constexpr double kBottom = 92;  // the benches' labels, upright
constexpr double kPlotHeight = 210;
// The most labels along the bottom; with more benches every k-th is labelled.
constexpr std::size_t kMostLabels = 24;
// Counted in bytes, so a label with multi-byte characters is cut after fewer characters.
constexpr std::size_t kLongestLabel = 14;
constexpr std::string_view kStepColour = "#D55E00";

std::string shortLabel(const std::string& label) {
  if (label.size() <= kLongestLabel) {
    return label;
  }
  // Cut at a character's start, so that the text stays UTF-8.
  std::size_t cut = kLongestLabel - 1;
  // UTF-8 continuation bytes have 10 as their top bits. With "é" in bytes 12 and 13, the cut moves
  // from 13 back to 12 and the whole character is dropped. A label of 20 ASCII letters keeps 13
  // and gets the ellipsis.
  while (cut > 0 && (static_cast<unsigned char>(label[cut]) & 0xC0) == 0x80) {
    --cut;
  }
  return label.substr(0, cut) + "…";
}

constexpr std::string_view kStyle = R"(
body { font-family: "DejaVu Sans", Verdana, sans-serif; font-size: 14px; color: #222; margin: 24px 32px; max-width: 1180px; }
h1 { font-size: 22px; margin-bottom: 4px; }
h2 { font-size: 17px; margin-top: 28px; border-bottom: 1px solid #ccc; padding-bottom: 4px; }
.note { color: #555; font-size: 12px; }
.notes li { margin: 2px 0; }
.plots { display: flex; flex-wrap: wrap; gap: 8px 24px; }
figure { margin: 0; }
figcaption { font-size: 12px; color: #444; max-width: 540px; }
figcaption .step { color: #b00020; }
)";

}  // namespace

svg::Picture trendChart(const Trend& trend, std::size_t colourIndex) {
  const auto& metric = metricInfo(trend.metric);
  const std::size_t count = trend.points.size();
  // The limits start crossed, low above high, and stay so when no point has a median; the "no
  // data" branch tests for just that. A point without a median is not drawn, so it does not widen
  // the span either.
  double low = std::numeric_limits<double>::max();
  double high = std::numeric_limits<double>::lowest();
  for (const auto& point : trend.points) {
    if (point.median) {
      low = std::min({low, *point.median, point.interval ? point.interval->low : *point.median});
      high = std::max({high, *point.median, point.interval ? point.interval->high : *point.median});
    }
  }
  const double baseline = kTop + kPlotHeight;
  svg::Picture picture{kWidth, baseline + kBottom, {}};
  auto& out = picture.content;
  const std::string unit(metric.unit);
  out += svg::text(kLeft, 16, trend.row + ": " + std::string(metric.label) + " [" + unit + "]",
                   R"(class="title")");
  out += svg::text(kLeft, 32,
                   "Median of each bench with its " + confidenceText(kConfidence) + " interval, oldest first",
                   R"(class="tick")");
  const double plotWidth = kWidth - kLeft - kRight;
  if (low > high) {
    out += svg::text(kLeft + plotWidth / 2, kTop + kPlotHeight / 2, "no data",
                     R"(text-anchor="middle" class="none")");
    return picture;
  }
  // A little room above and below; a flat series gets a span of its own.
  const double pad = high > low ? (high - low) * 0.08 : std::max(std::abs(high) * 0.05, 1.0);
  // The lower limit is held at 0 where the pad would take it below. The pixel range runs from the
  // baseline to kTop because SVG's y grows downwards.
  const auto y = svg::Axis::linear(std::max(0.0, low - pad), high + pad, 5, baseline, kTop);
  out += svg::leftGrid(y, kLeft, kLeft + plotWidth,
                       {.grid = R"(class="grid")", .label = R"(text-anchor="end" class="tick")"}, 6);
  out += svg::line(kLeft, kTop, kLeft, baseline, R"(class="axis")");
  out += svg::line(kLeft, baseline, kLeft + plotWidth, baseline, R"(class="axis")");
  out += svg::rotatedText(16, kTop + kPlotHeight / 2, std::string(metric.label) + " [" + unit + "]",
                          R"(text-anchor="middle")");
  // The plot is 540 - 64 - 16 = 460 wide: ten benches get slots of 46, and the first point sits at
  // 64 + 23 = 87.
  const double slot = plotWidth / static_cast<double>(std::max<std::size_t>(count, 1));
  const auto x = [&](std::size_t i) { return kLeft + (static_cast<double>(i) + 0.5) * slot; };
  // Rounded up: 24 benches give 1, 25 give 2 and 60 give 3. The last bench gets a label whatever
  // its index, so that the newest one can be read off.
  const std::size_t every = (count + kMostLabels - 1) / kMostLabels;
  for (std::size_t i = 0; i < count; ++i) {
    if (i % every == 0 || i + 1 == count) {
      out += svg::line(x(i), baseline, x(i), baseline + 4, R"(class="axis")");
      out += svg::rotatedText(x(i) + 4, baseline + 8, shortLabel(trend.points[i].label),
                              R"(text-anchor="end" class="tick")");
    }
  }
  // The level of each stretch between steps.
  for (std::size_t s = 0; s <= trend.steps.size() && !trend.steps.empty(); ++s) {
    const std::size_t from = s == 0 ? 0 : trend.steps[s - 1].at;
    const std::size_t to = s < trend.steps.size() ? trend.steps[s].at : count;
    const double level = s == 0 ? trend.steps[0].before : trend.steps[s - 1].after;
    out += svg::line(
        kLeft + static_cast<double>(from) * slot, y(level), kLeft + static_cast<double>(to) * slot, y(level),
        "stroke=\"" + std::string(kStepColour) + "\" stroke-opacity=\"0.45\" stroke-width=\"2\"");
  }
  for (const auto& step : trend.steps) {
    // This is the left border of the bench's slot, not its middle. With slots of 46, a step at 3
    // is drawn at 202, between the points at 179 and 225.
    const double at = kLeft + static_cast<double>(step.at) * slot;
    out += svg::line(
        at, kTop, at, baseline,
        "stroke=\"" + std::string(kStepColour) + "\" stroke-dasharray=\"5 3\" stroke-width=\"1.5\"");
    const std::string size = step.before != 0 ? signedPercentText(step.after / step.before - 1) : "step";
    // The text runs towards the middle of the plot, to the right of a line in the left half and to
    // the left of others, so that a step near an edge keeps its text inside.
    const bool right = at < kLeft + plotWidth / 2;
    out += svg::text(at + (right ? 4 : -4), kTop + 12, size + ", p " + pValueText(step.pValue),
                     "fill=\"" + std::string(kStepColour) + "\" text-anchor=\"" + (right ? "start" : "end") +
                         "\" class=\"value\"");
  }
  const auto colour = svg::colour(colourIndex);
  std::vector<svg::Point> line;
  for (std::size_t i = 0; i < count; ++i) {
    const auto& point = trend.points[i];
    // A bench without a median keeps its slot and label, and the line joins its neighbours
    // straight across the gap.
    if (!point.median) {
      continue;
    }
    if (point.interval) {
      out += svg::line(x(i), y(point.interval->low), x(i), y(point.interval->high), R"(class="whisker")");
      // Held to a third of the slot, so that the caps of neighbouring benches do not meet when
      // slots are narrower than 12.
      const double cap = std::min(4.0, slot / 3);
      out += svg::line(x(i) - cap, y(point.interval->low), x(i) + cap, y(point.interval->low),
                       R"(class="whisker")");
      out += svg::line(x(i) - cap, y(point.interval->high), x(i) + cap, y(point.interval->high),
                       R"(class="whisker")");
    }
    line.push_back({x(i), y(*point.median)});
  }
  out += svg::polyline(line, "fill=\"none\" stroke=\"" + colour + "\" stroke-width=\"1.5\"");
  // A second pass, because SVG paints in document order: circles added in the first would lie
  // under the line.
  for (std::size_t i = 0; i < count; ++i) {
    const auto& point = trend.points[i];
    if (point.median) {
      std::string tip = point.label + " (" + point.date + "): " + measureText(*point.median) + " " + unit;
      if (point.interval) {
        tip += ' ';
        tip += intervalWithConfidence(*point.interval, measureText);
      }
      out += svg::circle(x(i), y(*point.median), 3.5, "fill=\"" + colour + "\"", tip);
    }
  }
  return picture;
}

std::string trendPage(const Trends& trends) {
  using svg::escaped;
  const std::string title = "vantrel history: " + trends.machine;
  std::string out = "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>" +
                    escaped(title) + "</title><style>" + std::string(kStyle) +
                    std::string(svg::pictureStyle()) + "</style></head><body>\n";
  out += "<h1>" + escaped(title) + "</h1><p class=\"note\">" + std::to_string(trends.benches) +
         (trends.benches == 1 ? " bench" : " benches") + " recorded in " + escaped(trends.history) +
         ". A step is a change of level found between two benches (Mann-Whitney over their runs, p below " +
         shortNumber(kStepSignificance) + " after Bonferroni, more than " + percentText(kLeastStep) +
         "); it is marked before the first bench of its new level.</p>\n";
  if (!trends.notes.empty()) {
    out += "<ul class=\"notes\">";
    for (const auto& note : trends.notes) {
      out += "<li>" + escaped(note) + "</li>";
    }
    out += "</ul>\n";
  }
  // An empty row means that no section is open yet, so row names must not be empty. The index
  // moves on only from the second section, and the charts of one row share a colour: rows A, A, B
  // give 0, 0, 1.
  std::string row;
  std::size_t rowIndex = 0;
  for (const auto& trend : trends.trends) {
    if (trend.row != row) {
      out += row.empty() ? "" : "</div></section>\n";
      if (!row.empty()) {
        ++rowIndex;
      }
      row = trend.row;
      out += "<section><h2>" + escaped(row) + "</h2><div class=\"plots\">";
    }
    out += "<figure>" + svg::inlineSvg(trendChart(trend, rowIndex)) + "<figcaption>";
    if (trend.steps.empty()) {
      out += trend.points.size() > 1 ? "No step." : "One bench: no step can be told yet.";
    }
    for (const auto& step : trend.steps) {
      out += "<span class=\"step\">" + escaped(stepText(trend, step)) + "</span><br>";
    }
    out += "</figcaption></figure>";
  }
  // The loop closes a section only when the next one opens, so the last is closed here; without
  // trends there is none to close.
  if (!row.empty()) {
    out += "</div></section>\n";
  }
  return out + "</body></html>\n";
}

}  // namespace suite
