/*
 * Draws a ScaleResult as one SVG text, built from front to back: title, cost panel, memory panel,
 * legend. Each panel first scans the figures for its range, then fixes a function from value to y,
 * and only then draws its grid and lines, so scale and drawing agree. Both panels share budgetX
 * for the horizontal place, and an edition keeps its colour by its index throughout. Later
 * elements cover earlier ones, which is why grids come before the data.
 */
#include "suite/scale/scale_chart.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string_view>

#include "suite/export/svg.h"
#include "suite/util/number_text.h"

namespace suite {

namespace {

using svg::colour;
using svg::line;
using svg::number;
using svg::text;

constexpr double kWidth = 1180;
constexpr double kHeight = 600;
constexpr double kTop = 80;
constexpr double kBottom = 80;
constexpr double kCostLeft = 90;
constexpr double kCostWidth = 500;
// The panels are chained from the left: memory starts at 90 + 500 + 90 = 680 and the legend at 680
// + 250 + 30 = 960, which leaves the legend 220 of the 1180 units. Widening a panel moves all that
// follows but not kWidth.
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
    // A space goes in wherever a multiple of three digits remains: for 10000 that is at i = 2 with
    // three digits left, giving "10 000". The test for i > 0 avoids a leading space for lengths
    // such as six.
    if (i > 0 && (digits.size() - i) % 3 == 0) {
      out += ' ';
    }
    out += digits[i];
  }
  return out;
}

// "10³": a power of ten, on both panels' budget axes.
std::string powerLabel(long budget) {
  // Strings rather than characters, because each superscript takes more than one byte in UTF-8.
  static constexpr std::array<std::string_view, 10> kSuperscripts{"⁰", "¹", "²", "³", "⁴",
                                                                  "⁵", "⁶", "⁷", "⁸", "⁹"};
  std::string out = "10";
  // Rounding removes the small error log10 may leave, so 10000 gives 4 and not 3. A budget that is
  // no power of ten would get the label of the nearest one.
  for (const char digit : std::to_string(std::lround(std::log10(static_cast<double>(budget))))) {
    out += kSuperscripts[static_cast<std::size_t>(digit - '0')];
  }
  return out;
}

std::string decadeLabel(int exponent) {
  // A negative exponent is also the number of decimals needed: 2 gives "100", -2 gives "0.01".
  return exponent >= 0 ? fixed(std::pow(10.0, exponent), 0) : fixed(std::pow(10.0, exponent), -exponent);
}

// A marker per phase: circle, square, triangle.
std::string marker(std::size_t phase, double x, double y, const std::string& fill, const std::string& title) {
  // Ends in an open "</", so that each shape below closes itself by adding its tag name. The title
  // is escaped here; fill goes in as it is.
  const std::string titled = "><title>" + svg::escaped(title) + "</title></";
  switch (phase) {
    case 0:
      return "<circle cx=\"" + number(x) + "\" cy=\"" + number(y) + "\" r=\"4\" fill=\"" + fill + "\"" +
             titled + "circle>\n";
    case 1:
      return "<rect x=\"" + number(x - 4) + "\" y=\"" + number(y - 4) +
             "\" width=\"8\" height=\"8\" fill=\"" + fill + "\"" + titled + "rect>\n";
    // Takes every index from 2 up, so a further phase would share the triangle until it gets a
    // case of its own.
    default:
      return "<polygon points=\"" + number(x) + "," + number(y - 5) + " " + number(x + 5) + "," +
             number(y + 4) + " " + number(x - 5) + "," + number(y + 4) + "\" fill=\"" + fill + "\"" + titled +
             "polygon>\n";
  }
}

// With no points or a single one nothing visible is drawn; a lone figure then shows only through
// its marker.
std::string polyline(const std::vector<std::pair<double, double>>& points, const std::string& stroke,
                     std::string_view dash) {
  std::string out = "<polyline fill=\"none\" stroke=\"" + stroke + "\" stroke-width=\"2\"";
  if (!dash.empty()) {
    out += " stroke-dasharray=\"" + std::string(dash) + "\"";
  }
  out += " points=\"";
  for (const auto& [x, y] : points) {
    out += number(x) + "," + number(y) + " ";
  }
  return out + "\"/>\n";
}

// Rounds up to 1, 2, 2.5, 5 or 10 times a power of ten: for 130 the power is 100, 100 is too small
// and 200 is returned. The argument must be above zero, since its logarithm is taken.
double niceTop(double highest) {
  const double power = std::pow(10, std::floor(std::log10(highest)));
  for (const double factor : {1.0, 2.0, 2.5, 5.0, 10.0}) {
    if (factor * power >= highest) {
      return factor * power;
    }
  }
  // Reached only if floating-point rounding leaves even the last product just below highest.
  return 10 * power;
}

}  // namespace

std::string scaleChartSvg(const ScaleResult& result) {
  const auto& editions = result.settings.editions;
  const auto phases = scalePhases();
  const double plotHeight = kHeight - kTop - kBottom;
  // SVG's y grows downwards, so the baseline is the larger value: 80 + 440 = 520.
  const double baseline = kTop + plotHeight;
  const double firstDecade = std::log10(static_cast<double>(kScaleBudgets.front()));
  const double lastDecade = std::log10(static_cast<double>(kScaleBudgets.back()));
  // Places a budget by its logarithm between the first and last of kScaleBudgets, which must
  // therefore differ and be the smallest and largest. In the cost panel 10000 lies at 90 + (4 - 3)
  // / (6 - 3) * 500, about 256.7.
  const auto budgetX = [&](double left, double width, long budget) {
    return left +
           (std::log10(static_cast<double>(budget)) - firstDecade) / (lastDecade - firstDecade) * width;
  };

  double lowest = std::numeric_limits<double>::infinity();
  double highest = 0;
  for (const auto& point : result.points) {
    // Zero has no logarithm, so such a figure neither sets the range nor gets a point below.
    if (point.ok() && point.nsPerEntry > 0) {
      lowest = std::min(lowest, point.nsPerEntry);
      highest = std::max(highest, point.nsPerEntry);
    }
  }
  // Without a usable figure lowest is still infinite; a range of 1 to 10 lets the empty panel be
  // drawn all the same.
  if (highest <= 0) {
    lowest = 1;
    highest = 10;
  }
  const int bottomDecade = static_cast<int>(std::floor(std::log10(lowest)));
  // Costs from 12 to 340 span the decades 1 to 3, that is 10 to 1000 ns. When all costs are
  // exactly 10, floor and ceil agree, and the added decade keeps costY from dividing by zero.
  const int topDecade = std::max(static_cast<int>(std::ceil(std::log10(highest))), bottomDecade + 1);
  // With decades 1 to 3, a cost of 100 ns lies halfway up, at 520 - 0.5 * 440 = 300.
  const auto costY = [&](double ns) {
    return baseline - (std::log10(ns) - bottomDecade) / (topDecade - bottomDecade) * plotHeight;
  };

  std::string out = svg::begin(kWidth, kHeight);
  out += text(kCostLeft, 30, "vantrel scale: cost per entry against the tree's budget",
              "font-size=\"17\" font-weight=\"bold\"");
  const auto repetitions = result.settings.repetitions;
  out += text(
      kCostLeft, 52,
      (repetitions > 1 ? "Each point the median ns per entry of " + std::to_string(repetitions) +
                             " repetitions of one microbenchmark in a process of its own; "
                       : std::string("Each point the ns per entry of one microbenchmark in a process of its "
                                     "own; ")) +
          "a rising line costs more per entry in a bigger tree",
      "font-size=\"12\" fill=\"#444444\"");

  // Cost panel: a grid line per decade and fainter ones at 2 and 5.
  for (int decade = bottomDecade; decade <= topDecade; ++decade) {
    const double y = costY(std::pow(10.0, decade));
    out += line(kCostLeft, y, kCostLeft + kCostWidth, y, "stroke=\"#cccccc\"");
    out += text(kCostLeft - 8, y + 4, decadeLabel(decade), "text-anchor=\"end\"");
    // Above the top decade the lines at 2 and 5 would fall outside the panel.
    if (decade < topDecade) {
      for (const double factor : {2.0, 5.0}) {
        const double minor = costY(factor * std::pow(10.0, decade));
        out += line(kCostLeft, minor, kCostLeft + kCostWidth, minor, "stroke=\"#eeeeee\"");
      }
    }
  }
  for (const long budget : kScaleBudgets) {
    const double x = budgetX(kCostLeft, kCostWidth, budget);
    out += line(x, kTop, x, baseline, "stroke=\"#eeeeee\"");
    out += text(x, baseline + 20, powerLabel(budget), "text-anchor=\"middle\"");
  }
  out += line(kCostLeft, kTop, kCostLeft, baseline, "stroke=\"#333333\"");
  out += line(kCostLeft, baseline, kCostLeft + kCostWidth, baseline, "stroke=\"#333333\"");
  out += svg::rotatedText(30, kTop + plotHeight / 2, "Time per entry [ns] (log)",
                          "text-anchor=\"middle\" font-size=\"14\"");
  out += text(kCostLeft + kCostWidth / 2, kHeight - 30, "Budget [entries] (log)",
              "text-anchor=\"middle\" font-size=\"14\"");

  for (std::size_t e = 0; e < editions.size(); ++e) {
    for (std::size_t p = 0; p < phases.size(); ++p) {
      std::vector<std::pair<double, double>> points;
      // Markers are gathered apart and added after the line, so that they lie on top of it.
      std::string markers;
      for (const long budget : kScaleBudgets) {
        const auto* point = result.find(e, phases[p].phase, budget);
        if (point == nullptr || !point->ok() || point->nsPerEntry <= 0) {
          // A missing figure leaves no gap: the line joins its neighbours directly, and only the
          // absent marker tells.
          continue;
        }
        const double x = budgetX(kCostLeft, kCostWidth, budget);
        const double y = costY(point->nsPerEntry);
        points.emplace_back(x, y);
        markers += marker(p, x, y, colour(e),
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
      if (const auto bytes = bytesPerEntry(result, e, budget)) {
        mostBytes = std::max(mostBytes, *bytes);
      }
    }
  }
  // niceTop needs a positive value, so 100 stands in when no edition has a memory figure.
  const double memoryTop = niceTop(mostBytes > 0 ? mostBytes : 100);
  const auto memoryY = [&](double bytes) { return baseline - std::max(bytes, 0.0) / memoryTop * plotHeight; };
  for (int tick = 0; tick <= 5; ++tick) {
    // A top of 200 puts the ticks at 0, 40, 80, 120, 160 and 200.
    const double value = memoryTop * tick / 5;
    out += line(kMemoryLeft, memoryY(value), kMemoryLeft + kMemoryWidth, memoryY(value),
                tick == 0 ? "stroke=\"#333333\"" : "stroke=\"#dddddd\"");
    out += text(kMemoryLeft - 8, memoryY(value) + 4, fixed(value, 0), "text-anchor=\"end\"");
  }
  for (const long budget : kScaleBudgets) {
    const double x = budgetX(kMemoryLeft, kMemoryWidth, budget);
    out += text(x, baseline + 20, powerLabel(budget), "text-anchor=\"middle\"");
  }
  out += line(kMemoryLeft, kTop, kMemoryLeft, baseline, "stroke=\"#333333\"");
  out += svg::rotatedText(kMemoryLeft - 55, kTop + plotHeight / 2, "Memory per entry [bytes]",
                          "text-anchor=\"middle\" font-size=\"14\"");
  out += text(kMemoryLeft + kMemoryWidth / 2, kHeight - 30, "Budget (log)",
              "text-anchor=\"middle\" font-size=\"14\"");
  for (std::size_t e = 0; e < editions.size(); ++e) {
    std::vector<std::pair<double, double>> points;
    std::string markers;
    for (const long budget : kScaleBudgets) {
      const auto bytes = bytesPerEntry(result, e, budget);
      if (!bytes) {
        // Happens at the smallest budget for every edition, as it is the base of the comparison,
        // so these lines start at the second budget.
        continue;
      }
      const double x = budgetX(kMemoryLeft, kMemoryWidth, budget);
      points.emplace_back(x, memoryY(*bytes));
      // Marker 0 is that of construction, the one phase the memory figures come from.
      markers += marker(0, x, memoryY(*bytes), colour(e),
                        std::string(editions[e].name) + " at " + budgetLabel(budget) + ": " +
                            fixed(*bytes, 1) + " bytes per entry");
    }
    out += polyline(points, colour(e), "") + markers;
  }

  // Legend: editions by colour, phases by dash and marker.
  out += text(kLegendLeft, kTop + 4, "Edition", "font-weight=\"bold\"");
  // row carries on through both lists, so the phases move down as editions are added: with two
  // editions it goes from 98 to 142, and the Phase heading stands at 162.
  double row = kTop + 18;
  for (std::size_t e = 0; e < editions.size(); ++e, row += 22) {
    out += "<rect x=\"" + number(kLegendLeft) + "\" y=\"" + number(row) +
           "\" width=\"14\" height=\"14\" fill=\"" + colour(e) + "\"/>\n";
    out += text(kLegendLeft + 22, row + 12, editions[e].name);
  }
  row += 20;
  out += text(kLegendLeft, row, "Phase", "font-weight=\"bold\"");
  row += 16;
  for (std::size_t p = 0; p < phases.size(); ++p, row += 22) {
    out += polyline({{kLegendLeft, row + 7}, {kLegendLeft + 30, row + 7}}, "#333333", kDashes[p]);
    out += marker(p, kLegendLeft + 15, row + 7, "#333333", std::string(phases[p].label));
    out += text(kLegendLeft + 38, row + 12, phases[p].label);
  }
  out += "</svg>\n";
  return out;
}

}  // namespace suite
