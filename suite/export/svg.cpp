/*
 * Builds SVG fragments as plain strings, which a caller joins in drawing order between an opening
 * tag and a closing tag it adds itself. Coordinates go through number and text content through
 * escaped, while attribute strings are copied in as given and must already be well formed. For the
 * axes, niceStep picks a distance, niceTicks lays out its multiples, and logAxis falls back on
 * niceTicks when powers of ten do not suit the range. The functions keep no state; the two
 * palettes are constants.
 */
#include "suite/export/svg.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>

#include "suite/util/number_text.h"

namespace suite::svg {

namespace {

constexpr std::array<std::string_view, 7> kColours{"#0072B2", "#E69F00", "#009E73", "#CC79A7",
                                                   "#56B4E9", "#D55E00", "#F0E442"};
// Indigo, wine, charcoal, forest, olive and rose: apart from every colour above.
constexpr std::array<std::string_view, 6> kRatioColours{"#332288", "#882255", "#444444",
                                                        "#117733", "#999933", "#CC6677"};

}  // namespace

std::string number(double value) {
  return fixed(value, 1);
}

std::string escaped(std::string_view text) {
  std::string out;
  // One pass over the input, so the & of an entity just written is not escaped again. An
  // apostrophe passes unchanged, so attribute values made with this need double quotes around
  // them.
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string text(double x, double y, std::string_view content, std::string_view attributes) {
  std::string out = "<text x=\"" + number(x) + "\" y=\"" + number(y) + "\"";
  // The separating space is added here, so attributes needs no leading one.
  if (!attributes.empty()) {
    out += ' ';
    out += attributes;
  }
  out += '>';
  out += escaped(content);
  out += "</text>\n";
  return out;
}

std::string line(double x1, double y1, double x2, double y2, std::string_view attributes) {
  return "<line x1=\"" + number(x1) + "\" y1=\"" + number(y1) + "\" x2=\"" + number(x2) + "\" y2=\"" +
         number(y2) + "\" " + std::string(attributes) + "/>\n";
}

std::string rotatedText(double x, double y, std::string_view content, std::string_view attributes) {
  return "<text transform=\"translate(" + number(x) + " " + number(y) + ") rotate(-90)\" " +
         std::string(attributes) + ">" + escaped(content) + "</text>\n";
}

std::string colour(std::size_t index) {
  return std::string(kColours[index % kColours.size()]);
}

std::string ratioColour(std::size_t index) {
  return std::string(kRatioColours[index % kRatioColours.size()]);
}

double niceStep(double span, int steps) {
  const double rough = span / steps;
  // The power of ten at or below the rough step: a span of 7 in 4 steps gives 1.75, so power is 1.
  const double power = std::pow(10, std::floor(std::log10(rough)));
  double best = power;
  // Nearness is measured by ratio, through the logarithm. For 1.75 the candidate 2 beats 1 and 5
  // does not beat 2, so the step is 2. The factor 10 is there for rough steps such as 8, which lie
  // nearer to 10 than to 5.
  for (const double factor : {2.0, 5.0, 10.0}) {
    if (std::abs(std::log(factor * power / rough)) < std::abs(std::log(best / rough))) {
      best = factor * power;
    }
  }
  return best;
}

std::vector<double> niceTicks(double low, double high, int steps) {
  std::vector<double> ticks;
  // Written as a negation so that a NaN bound also ends here, with no ticks.
  if (!(high > low)) {
    return ticks;
  }
  const double step = niceStep(high - low, steps);
  // The slack of a billionth of a step keeps ticks that fall on the bounds: a quotient rounded to
  // just above 3 would otherwise be raised to 4 and lose the tick at low.
  for (double k = std::ceil(low / step - 1e-9); k * step <= high + step * 1e-9; ++k) {
    // Counted in whole steps, so that 0.1 + 0.2 never becomes 0.30000000000000004 on the axis.
    ticks.push_back(k * step);
  }
  return ticks;
}

LogAxis logAxis(double low, double high) {
  // The 1, 2 and 5 times powers of ten from the one at or below `low` to the one at or above `high`.
  std::vector<double> series;
  const int first = static_cast<int>(std::floor(std::log10(low)));
  const int last = static_cast<int>(std::ceil(std::log10(high)));
  for (int exponent = first; exponent <= last; ++exponent) {
    for (const double factor : {1.0, 2.0, 5.0}) {
      const double tick = factor * std::pow(10, exponent);
      // Each tick at or below low discards those before it, so the series starts with the last
      // such tick. For 0.7 to 3 it becomes 0.5, 1, 2, 5, the 5 being the first to reach high.
      if (tick <= low * (1 + 1e-9)) {
        series.clear();
      }
      if (series.empty() || series.back() < high * (1 - 1e-9)) {
        series.push_back(tick);
      }
    }
  }
  std::vector<double> inside;
  std::ranges::copy_if(series, std::back_inserter(inside),
                       [&](double tick) { return tick >= low * (1 - 1e-9) && tick <= high * (1 + 1e-9); });
  // For 0.7 to 3 just 1 and 2 lie inside, so the widened series is tried: ln(5 / 0.5) is 2.30,
  // within 1.6 times ln(3 / 0.7), 2.33, and the axis runs from 0.5 to 5.
  if (inside.size() >= 3) {
    return {low, high, inside};
  }
  // Widened that far, the axis may stretch a little; past that, the ratios would huddle together.
  if (series.size() >= 3 && std::log(series.back() / series.front()) <= 1.6 * std::log(high / low)) {
    return {series.front(), series.back(), series};
  }
  return {low, high, niceTicks(low, high, 4)};
}

std::string tickLabel(double value, double step) {
  // Step 0.05 gives 1.3, raised to 2 decimals. The slack keeps a step of 0.1 at one decimal should
  // its logarithm come out a hair past -1.
  const int decimals = step >= 1 ? 0 : static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
  return fixed(value, decimals);
}

std::string logTickLabel(double value, const std::vector<double>& ticks) {
  const double step = ticks.size() > 1 ? ticks[1] - ticks[0] : 1;
  bool even = true;
  for (std::size_t i = 1; i < ticks.size(); ++i) {
    even = even && std::abs(ticks[i] - ticks[i - 1] - step) < step * 1e-6;
  }
  // 1, 2 and 5 times powers of ten each need only the decimals of their own power: 0.5, 1, 2.
  return tickLabel(value, even ? step : std::pow(10, std::floor(std::log10(value) + 1e-9)));
}

std::string begin(double width, double height) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
         number(width) + "\" height=\"" + number(height) + "\" viewBox=\"0 0 " + number(width) + " " +
         number(height) +
         "\" font-family=\"DejaVu Sans, Verdana, sans-serif\" font-size=\"13\">\n"
         "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
}

// Needs neither the XML declaration nor the namespace that begin writes, since an HTML parser
// recognises an svg element by itself.
std::string inlineBegin(double width, double height) {
  return "<svg width=\"" + number(width) + "\" height=\"" + number(height) + "\" viewBox=\"0 0 " +
         number(width) + " " + number(height) + "\" role=\"img\">";
}

}  // namespace suite::svg
