/*
 * Builds the chart as one SVG string, appended in painting order: grids and axes first, then
 * lines, then markers. scaleChartSvg first scans the results for the range of each vertical axis,
 * then calls the axis objects like functions to turn a budget or a figure into a coordinate.
 * Points that failed or never ran are left out, so an incomplete study still gives a chart. An
 * edition's index picks its colour and a phase's index its dash and marker, in the panels and the
 * legend alike.
 */
#include "suite/scale/scale_chart.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "suite/export/svg.h"
#include "suite/util/number_text.h"

namespace suite {

namespace {

using svg::colour;
using svg::line;
using svg::text;

constexpr double kWidth = 1180;
constexpr double kHeight = 600;
constexpr double kTop = 80;
constexpr double kBottom = 80;
constexpr double kCostLeft = 90;
constexpr double kCostWidth = 500;
// The panels are laid out from left to right, each from the one before: memory starts at 90 + 500
// + 90 = 680 and the legend at 680 + 250 + 30 = 960, which leaves 220 of the width for names.
constexpr double kMemoryLeft = kCostLeft + kCostWidth + 90;
constexpr double kMemoryWidth = 250;
constexpr double kLegendLeft = kMemoryLeft + kMemoryWidth + 30;

// Per phase, in the order of scalePhases(): a dash pattern (empty: solid).
constexpr std::array<std::string_view, 3> kDashes{"", "7 4", "2 3"};

// "1 000 000": the budget with its thousands apart.
std::string budgetLabel(long budget) {
  const std::string digits = std::to_string(budget);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A space goes in wherever a multiple of three digits is left: in "10000" that is before the
    // third digit, giving "10 000". The check on i keeps "100000" from starting with a space.
    if (i > 0 && (digits.size() - i) % 3 == 0) {
      out += ' ';
    }
    out += digits[i];
  }
  return out;
}

// "10³": a power of ten, on both panels' budget axes.
std::string powerLabel(long budget) {
  static constexpr std::array<std::string_view, 10> kSuperscripts{"⁰", "¹", "²", "³", "⁴",
                                                                  "⁵", "⁶", "⁷", "⁸", "⁹"};
  std::string out = "10";
  // Rounding absorbs the error of a logarithm that comes out just beside a whole number; 100000
  // gives 5 and "10⁵". The label is exact only for budgets that are powers of ten.
  for (const char digit : std::to_string(std::lround(std::log10(static_cast<double>(budget))))) {
    out += kSuperscripts[static_cast<std::size_t>(digit - '0')];
  }
  return out;
}

// "2", "500", "0.05": `factor` times the power of ten, with the decimals that power needs.
std::string powerTickLabel(double factor, int exponent) {
  // A negative exponent needs as many decimals as its size: factor 5 at exponent -2 is 0.05 with
  // two, while factor 2 at exponent 2 is 200 with none. This holds for whole factors only.
  return fixed(factor * std::pow(10.0, exponent), exponent >= 0 ? 0 : -exponent);
}

// The least height of a decade on the cost axis at which 2 and 5 times it are labelled too: the labels of
// 1, 2 and 5 stand log10(2) of a decade apart, which must hold a line of tick text.
constexpr double kLabelledDecade = 54;

// A marker per phase: circle, square, triangle.
std::string marker(std::size_t phase, double x, double y, const std::string& fill, const std::string& title) {
  const auto filled = svg::attribute("fill", fill);
  switch (phase) {
    case 0:
      return svg::circle(x, y, 4, filled, title);
    case 1:
      return svg::rect(x - 4, y - 4, 8, 8, filled, title);
    default:
      // SVG's y grows downwards, so y - 5 is the tip and the triangle points up.
      return svg::polygon({{x, y - 5}, {x + 5, y + 4}, {x - 5, y + 4}}, filled, title);
  }
}

std::string polyline(std::span<const svg::Point> points, const std::string& stroke, std::string_view dash) {
  // SVG fills a polyline with black unless told otherwise, which would turn each curve into a
  // solid shape.
  std::string attributes = R"(fill="none" )" + svg::attribute("stroke", stroke) + R"( stroke-width="2")";
  if (!dash.empty()) {
    attributes += ' ';
    attributes += svg::attribute("stroke-dasharray", dash);
  }
  return svg::polyline(points, attributes);
}

// The budgets on a logarithmic axis from the first to the last, each labelled as a power of ten.
svg::Axis budgetAxis(double left, double width) {
  std::vector<svg::Tick> ticks;
  for (const long budget : kScaleBudgets) {
    ticks.push_back({static_cast<double>(budget), powerLabel(budget)});
  }
  // The axis ends are the first and last budgets, so kScaleBudgets must stay in ascending order.
  return svg::Axis(svg::Axis::Scale::Logarithmic, static_cast<double>(kScaleBudgets.front()),
                   static_cast<double>(kScaleBudgets.back()), left, left + width, std::move(ticks));
}

}  // namespace

std::string scaleChartSvg(const ScaleResult& result) {
  const auto& editions = result.settings.editions;
  const auto phases = scalePhases();
  const double plotHeight = kHeight - kTop - kBottom;
  const double baseline = kTop + plotHeight;

  // Only positive costs count, since a logarithmic axis has no place for 0. The highest staying at
  // 0 shows that no point was usable, and the axis then falls back to 1 to 10.
  double lowest = std::numeric_limits<double>::infinity();
  double highest = 0;
  for (const auto& point : result.points) {
    if (point.ok() && point.nsPerEntry > 0) {
      lowest = std::min(lowest, point.nsPerEntry);
      highest = std::max(highest, point.nsPerEntry);
    }
  }
  if (highest <= 0) {
    lowest = 1;
    highest = 10;
  }
  // A labelled line per decade and fainter ones at 2 and 5 times it, labelled where their labels fit.
  const int bottomDecade = static_cast<int>(std::floor(std::log10(lowest)));
  // At least one decade is kept. If every cost were exactly 10, floor and ceiling would both be 1,
  // and the axis would have no length and the division below a zero divisor. Costs from 3.2 to 450
  // give decades 0 to 3, an axis from 1 to 1000.
  const int topDecade = std::max(static_cast<int>(std::ceil(std::log10(highest))), bottomDecade + 1);
  // The plot is 440 high, so three decades get about 147 each and are labelled in full; eight
  // still get 55, while nine get 49 and lose the labels at 2 and 5.
  const bool labelTwoAndFive = plotHeight / (topDecade - bottomDecade) >= kLabelledDecade;
  std::vector<svg::Tick> decades;
  for (int decade = bottomDecade; decade <= topDecade; ++decade) {
    decades.push_back({std::pow(10.0, decade), powerTickLabel(1, decade)});
    // The top decade only closes the axis; 2 and 5 times it would lie beyond the end.
    if (decade < topDecade) {
      for (const double factor : {2.0, 5.0}) {
        decades.push_back({factor * std::pow(10.0, decade),
                           labelTwoAndFive ? powerTickLabel(factor, decade) : std::string()});
      }
    }
  }
  // The range runs from the baseline up to kTop, so that larger costs have smaller y and are drawn
  // higher.
  const svg::Axis cost(svg::Axis::Scale::Logarithmic, std::pow(10.0, bottomDecade), std::pow(10.0, topDecade),
                       baseline, kTop, std::move(decades));
  const auto costBudget = budgetAxis(kCostLeft, kCostWidth);

  std::string out = svg::begin(kWidth, kHeight);
  out += text(kCostLeft, 30, "vantrel scale: cost per entry against the tree's budget",
              R"(font-size="17" font-weight="bold")");
  const auto repetitions = result.settings.repetitions;
  out += text(
      kCostLeft, 52,
      (repetitions > 1 ? "Each point the median ns per entry of " + std::to_string(repetitions) +
                             " repetitions of one microbenchmark in a process of its own; "
                       : std::string("Each point the ns per entry of one microbenchmark in a process of its "
                                     "own; ")) +
          "a rising line costs more per entry in a bigger tree",
      R"(font-size="12" fill="#444444")");

  // SVG paints in document order, so the grids must come before the curves to lie beneath them.
  out += svg::leftGrid(
      cost, kCostLeft, kCostLeft + kCostWidth,
      {.grid = R"(stroke="#cccccc")", .label = R"(text-anchor="end")", .minor = R"(stroke="#eeeeee")"});
  out += svg::bottomGrid(costBudget, kTop, baseline,
                         {.grid = R"(stroke="#eeeeee")", .label = R"(text-anchor="middle")"}, 20);
  out += line(kCostLeft, kTop, kCostLeft, baseline, R"(stroke="#333333")");
  out += line(kCostLeft, baseline, kCostLeft + kCostWidth, baseline, R"(stroke="#333333")");
  out += svg::rotatedText(30, kTop + plotHeight / 2, "Time per entry [ns] (log)",
                          R"(text-anchor="middle" font-size="14")");
  out += text(kCostLeft + kCostWidth / 2, kHeight - 30, "Budget [entries] (log)",
              R"(text-anchor="middle" font-size="14")");

  for (std::size_t e = 0; e < editions.size(); ++e) {
    for (std::size_t p = 0; p < phases.size(); ++p) {
      std::vector<svg::Point> points;
      // Gathered apart and appended after the polyline, so that the line does not run over the
      // markers.
      std::string markers;
      for (const long budget : kScaleBudgets) {
        const auto* point = result.find(e, phases[p].phase, budget);
        // A skipped point leaves no gap: the line joins its neighbours directly.
        if (point == nullptr || !point->ok() || point->nsPerEntry <= 0) {
          continue;
        }
        const svg::Point at{costBudget(static_cast<double>(budget)), cost(point->nsPerEntry)};
        points.push_back(at);
        markers += marker(p, at.x, at.y, colour(e),
                          std::string(editions[e].name) + " " + std::string(phases[p].label) + " at " +
                              budgetLabel(budget) + ": " + fixed(point->nsPerEntry, 2) + " ns per entry");
      }
      out += polyline(points, colour(e), kDashes[p]) + markers;
    }
  }

  // Memory panel.
  double mostBytes = 0;
  for (std::size_t e = 0; e < editions.size(); ++e) {
    for (const long budget : kScaleBudgets) {
      // The smallest budget is the base of the comparison and has no figure, so it never counts
      // here and has no marker in this panel.
      if (const auto bytes = bytesPerEntry(result, e, budget)) {
        mostBytes = std::max(mostBytes, *bytes);
      }
    }
  }
  // Without any figure the axis still needs a length, and 100 bytes stands in for the maximum.
  const auto memory = svg::Axis::upTo(mostBytes > 0 ? mostBytes : 100, 5, baseline, kTop);
  const auto memoryBudget = budgetAxis(kMemoryLeft, kMemoryWidth);
  // The mark at 0, in the colour of the axis lines, serves as this panel's baseline; the cost
  // panel draws its own as a separate line.
  out += svg::leftGrid(memory, kMemoryLeft, kMemoryLeft + kMemoryWidth,
                       {.grid = R"(stroke="#dddddd")",
                        .label = R"(text-anchor="end")",
                        .mark = 0.0,
                        .markLine = R"(stroke="#333333")"});
  out += svg::bottomGrid(memoryBudget, kTop, baseline, {.grid = {}, .label = R"(text-anchor="middle")"}, 20);
  out += line(kMemoryLeft, kTop, kMemoryLeft, baseline, R"(stroke="#333333")");
  out += svg::rotatedText(kMemoryLeft - 55, kTop + plotHeight / 2, "Memory per entry [bytes]",
                          R"(text-anchor="middle" font-size="14")");
  out += text(kMemoryLeft + kMemoryWidth / 2, kHeight - 30, "Budget (log)",
              R"(text-anchor="middle" font-size="14")");
  for (std::size_t e = 0; e < editions.size(); ++e) {
    std::vector<svg::Point> points;
    std::string markers;
    for (const long budget : kScaleBudgets) {
      const auto bytes = bytesPerEntry(result, e, budget);
      if (!bytes) {
        continue;
      }
      // A peak that fell is drawn at 0.
      const svg::Point at{memoryBudget(static_cast<double>(budget)), memory(std::max(*bytes, 0.0))};
      points.push_back(at);
      // Memory figures come from the construction runs alone, so all of them use marker 0 and a
      // solid line, as construction does in the cost panel.
      markers += marker(0, at.x, at.y, colour(e),
                        std::string(editions[e].name) + " at " + budgetLabel(budget) + ": " +
                            fixed(*bytes, 1) + " bytes per entry");
    }
    out += polyline(points, colour(e), "") + markers;
  }

  // Legend: editions by colour, phases by dash and marker.
  out += text(kLegendLeft, kTop + 4, "Edition", R"(font-weight="bold")");
  // In the loops row is the top edge of an entry, and its text sits 12 below that.
  double row = kTop + 18;
  for (std::size_t e = 0; e < editions.size(); ++e, row += 22) {
    out += svg::rect(kLegendLeft, row, 14, 14, svg::attribute("fill", colour(e)));
    out += text(kLegendLeft + 22, row + 12, editions[e].name);
  }
  // The loop has already stepped past the last edition. With two editions row goes from 98 to 142,
  // the heading lands at 162 and the first phase sample at 178.
  row += 20;
  out += text(kLegendLeft, row, "Phase", R"(font-weight="bold")");
  row += 16;
  for (std::size_t p = 0; p < phases.size(); ++p, row += 22) {
    // The sample line is 30 long at mid-height of its row, with the marker at its centre, 15
    // along. It is grey because colour stands for the edition.
    const std::vector<svg::Point> sample{{kLegendLeft, row + 7}, {kLegendLeft + 30, row + 7}};
    out += polyline(sample, "#333333", kDashes[p]);
    out += marker(p, kLegendLeft + 15, row + 7, "#333333", std::string(phases[p].label));
    out += text(kLegendLeft + 38, row + 12, phases[p].label);
  }
  // Closes the element that svg::begin opened; anything drawn must be appended before this.
  out += "</svg>\n";
  return out;
}

}  // namespace suite
