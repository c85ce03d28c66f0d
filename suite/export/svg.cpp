/*
 * Builds SVG as plain strings. The element functions format coordinates with number() and escape
 * their text, but write attributes as given, so a value that needs escaping has to come through
 * attribute(). For a plot, the tick functions choose round values, an Axis keeps them with its
 * range and turns values into coordinates, and leftGrid and bottomGrid draw its ticks as lines and
 * labels. The finished content goes into a Picture, which inlineSvg wraps for a page and document
 * stacks with others.
 */
#include "suite/export/svg.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <utility>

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
  // One pass over the input, so the ampersands it writes are not escaped again. Bytes of a
  // multi-byte UTF-8 character match none of the cases and pass unchanged. Single quotes pass too,
  // so attribute values must stand in double quotes, as attribute() writes them.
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

namespace {

// An element with its tooltip, or closed without one.
std::string titled(std::string opening, std::string_view element, std::string_view title) {
  // `opening` arrives without its closing bracket, because only here is it known whether the
  // element closes itself or holds a title. `element` must be the tag name that `opening` began
  // with.
  if (title.empty()) {
    return opening + "/>\n";
  }
  return opening + "><title>" + escaped(title) + "</title></" + std::string(element) + ">\n";
}

// Leaves the tag open; the caller adds the bracket that ends it.
std::string withAttributes(std::string opening, std::string_view attributes) {
  if (!attributes.empty()) {
    opening += ' ';
    opening += attributes;
  }
  return opening;
}

// Pairs are joined by a comma and separated by a space: "1.0,2.0 3.0,4.0".
std::string points(std::span<const Point> corners) {
  std::string out;
  for (const auto& [x, y] : corners) {
    if (!out.empty()) {
      out += ' ';
    }
    out += number(x) + "," + number(y);
  }
  return out;
}

}  // namespace

std::string text(double x, double y, std::string_view content, std::string_view attributes) {
  return withAttributes("<text x=\"" + number(x) + "\" y=\"" + number(y) + "\"", attributes) + ">" +
         escaped(content) + "</text>\n";
}

std::string rotatedText(double x, double y, std::string_view content, std::string_view attributes) {
  // The order matters: the move puts the origin at (x, y) first, so the turn is about that point
  // and not about the picture's corner.
  return withAttributes("<text transform=\"translate(" + number(x) + " " + number(y) + ") rotate(-90)\"",
                        attributes) +
         ">" + escaped(content) + "</text>\n";
}

std::string line(double x1, double y1, double x2, double y2, std::string_view attributes) {
  return withAttributes("<line x1=\"" + number(x1) + "\" y1=\"" + number(y1) + "\" x2=\"" + number(x2) +
                            "\" y2=\"" + number(y2) + "\"",
                        attributes) +
         "/>\n";
}

std::string rect(double x, double y, double width, double height, std::string_view attributes,
                 std::string_view title) {
  return titled(withAttributes("<rect x=\"" + number(x) + "\" y=\"" + number(y) + "\" width=\"" +
                                   number(width) + "\" height=\"" + number(height) + "\"",
                               attributes),
                "rect", title);
}

std::string circle(double x, double y, double radius, std::string_view attributes, std::string_view title) {
  return titled(
      withAttributes("<circle cx=\"" + number(x) + "\" cy=\"" + number(y) + "\" r=\"" + number(radius) + "\"",
                     attributes),
      "circle", title);
}

std::string polyline(std::initializer_list<Point> corners, std::string_view attributes) {
  return polyline(std::span(corners.begin(), corners.size()), attributes);
}

std::string polyline(std::span<const Point> corners, std::string_view attributes) {
  return withAttributes("<polyline points=\"" + points(corners) + "\"", attributes) + "/>\n";
}

std::string polygon(std::initializer_list<Point> corners, std::string_view attributes,
                    std::string_view title) {
  return titled(
      withAttributes("<polygon points=\"" + points(std::span(corners.begin(), corners.size())) + "\"",
                     attributes),
      "polygon", title);
}

std::string attribute(std::string_view name, std::string_view value) {
  return std::string(name) + "=\"" + escaped(value) + "\"";
}

std::string colour(std::size_t index) {
  return std::string(kColours[index % kColours.size()]);
}

std::string ratioColour(std::size_t index) {
  return std::string(kRatioColours[index % kRatioColours.size()]);
}

double niceStep(double span, int steps) {
  // Nearness is measured by ratio, not by difference. A span of 7 in 4 steps gives a rough step of
  // 1.75 and a power of 1, and 2 is the nearest candidate. The factor 10 is there for rough steps
  // such as 8, which lie nearer to 10 than to 5. `span` must be positive, as its logarithm is
  // taken.
  const double rough = span / steps;
  const double power = std::pow(10, std::floor(std::log10(rough)));
  double best = power;
  for (const double factor : {2.0, 5.0, 10.0}) {
    if (std::abs(std::log(factor * power / rough)) < std::abs(std::log(best / rough))) {
      best = factor * power;
    }
  }
  return best;
}

std::vector<double> niceTicks(double low, double high, int steps) {
  std::vector<double> ticks;
  // Written as a negation so that a NaN end gives no ticks as well, as does an empty or reversed
  // range.
  if (!(high > low)) {
    return ticks;
  }
  const double step = niceStep(high - low, steps);
  // The slack of a billionth of a step keeps a tick that rounding puts just past an end: 3 * 0.1
  // comes out slightly above 0.3, yet belongs on an axis that ends at 0.3.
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
      // A tick at or below `low` discards those before it, so the series starts at the last such
      // tick. For 0.3 to 4 it becomes 0.2, 0.5, 1, 2, 5: 0.1 is dropped, and nothing is added once
      // 5 has reached `high`.
      if (tick <= low * (1 + 1e-9)) {
        series.clear();
      }
      if (series.empty() || series.back() < high * (1 - 1e-9)) {
        series.push_back(tick);
      }
    }
  }
  // Widened to a tick on each side, so that the lowest and the highest value each have one beyond them; that
  // far the axis may stretch a little, past that the values would huddle together in its middle.
  if (series.size() >= 3 && std::log(series.back() / series.front()) <= 1.6 * std::log(high / low)) {
    return {series.front(), series.back(), series};
  }
  // Reached for example by 0.9 to 5.5: widening to 0.5 and 10 would stretch the axis too far, so
  // it keeps its own ends and is ticked at 1, 2 and 5.
  std::vector<double> inside;
  std::ranges::copy_if(series, std::back_inserter(inside),
                       [&](double tick) { return tick >= low * (1 - 1e-9) && tick <= high * (1 + 1e-9); });
  if (inside.size() >= 3) {
    return {low, high, inside};
  }
  // A narrow span, in even steps out to the step at or beyond each end; counted in whole steps, as niceTicks.
  const double step = niceStep(high - low, 4);
  const double below = std::floor(low / step + 1e-9);
  const double above = std::ceil(high / step - 1e-9);
  // A logarithmic axis cannot start at 0, so when the multiple below `low` is not positive the
  // given ends stay and only the ticks inside are used.
  if (below * step <= 0) {
    return {low, high, niceTicks(low, high, 4)};
  }
  std::vector<double> ticks;
  for (double k = below; k <= above; ++k) {
    ticks.push_back(k * step);
  }
  return {ticks.front(), ticks.back(), ticks};
}

std::string tickLabel(double value, double step) {
  // A step of 0.05 needs 2 decimals and one of 0.2 needs 1. The slack keeps an exact power of ten
  // from gaining a decimal through rounding.
  const int decimals = step >= 1 ? 0 : static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
  return fixed(value, decimals);
}

std::string logTickLabel(double value, const std::vector<double>& ticks) {
  // The whole list is needed, since one tick does not show which spacing logAxis chose. Evenly
  // spaced ticks share the decimals of their step, so 1 reads "1.0" beside 0.9 and 1.1; among 0.5,
  // 1 and 2 it reads "1".
  const double step = ticks.size() > 1 ? ticks[1] - ticks[0] : 1;
  bool even = true;
  for (std::size_t i = 1; i < ticks.size(); ++i) {
    even = even && std::abs(ticks[i] - ticks[i - 1] - step) < step * 1e-6;
  }
  // 1, 2 and 5 times powers of ten each need only the decimals of their own power: 0.5, 1, 2.
  return tickLabel(value, even ? step : std::pow(10, std::floor(std::log10(value) + 1e-9)));
}

// Nothing is checked here: the ends must differ, as positions are divided by the range, and on a
// logarithmic scale both must be positive.
Axis::Axis(Scale scale, double low, double high, double from, double to, std::vector<Tick> ticks)
    : scale_(scale), low_(low), high_(high), from_(from), to_(to), ticks_(std::move(ticks)) {}

namespace {

std::vector<Tick> labelled(const std::vector<double>& values) {
  // The first gap sets the decimals for the whole axis, so the values must be evenly spaced. A
  // single value is labelled as for a step of 1.
  const double step = values.size() > 1 ? values[1] - values[0] : 1;
  std::vector<Tick> ticks;
  for (const double value : values) {
    ticks.push_back({value, tickLabel(value, step)});
  }
  return ticks;
}

}  // namespace

Axis Axis::linear(double low, double high, int steps, double from, double to) {
  return Axis(Scale::Linear, low, high, from, to, labelled(niceTicks(low, high, steps)));
}

Axis Axis::upTo(double highest, int steps, double from, double to, double low) {
  // When `highest` does not exceed `low`, a span of 1 stands in, so the step stays positive.
  const double step = niceStep((highest > low ? highest : low + 1) - low, steps);
  std::vector<double> values;
  // Counted in whole steps, up to the first that reaches the highest value, and two at the least.
  for (double k = std::ceil(low / step - 1e-9); values.size() < 2 || values.back() < highest; ++k) {
    values.push_back(k * step);
  }
  const double top = values.back();
  return Axis(Scale::Linear, low, top, from, to, labelled(values));
}

Axis Axis::logarithmic(double low, double high, double from, double to) {
  // logAxis may widen the range, so the axis takes its ends from the result and not from the
  // arguments.
  const auto axis = logAxis(low, high);
  std::vector<Tick> ticks;
  for (const double value : axis.ticks) {
    ticks.push_back({value, logTickLabel(value, axis.ticks)});
  }
  return Axis(Scale::Logarithmic, axis.low, axis.high, from, to, std::move(ticks));
}

double Axis::operator()(double value) const {
  // With 0.2 to 5 laid from 140 to 810, the value 1 has a share of ln 5 / ln 25 = 0.5 and lies at
  // 475. The logarithmic branch raises small values to `low_`, which also keeps zero and negative
  // ones out of the logarithm. Values above the high end run on past `to_`, as do those outside a
  // linear axis on either side.
  const double share = scale_ == Scale::Linear
                           ? (value - low_) / (high_ - low_)
                           : std::log(std::max(value, low_) / low_) / std::log(high_ / low_);
  return from_ + share * (to_ - from_);
}

namespace {

// The grid line and label of each tick, and the marked value's line where no tick has it.
template <class Draw>
std::string grid(const Axis& axis, const GridStyle& style, const Draw& draw) {
  std::string out;
  bool marked = false;
  for (const auto& tick : axis.ticks()) {
    // The tolerance is relative to the mark, so a mark of 0 is met only by a tick of exactly 0,
    // which counting in whole steps yields.
    const bool mark = style.mark && std::abs(tick.value - *style.mark) <= 1e-9 * std::abs(*style.mark);
    marked = marked || mark;
    // The mark comes before the test for an empty label, so an unlabelled tick at the marked value
    // still gets the mark's line.
    const auto lineStyle = mark ? style.markLine : tick.label.empty() ? style.minor : style.grid;
    out += draw(axis(tick.value), lineStyle, tick.label);
  }
  if (style.mark && !marked) {
    out += draw(axis(*style.mark), style.markLine, std::string_view());
  }
  return out;
}

}  // namespace

std::string leftGrid(const Axis& axis, double left, double right, const GridStyle& style, double gap) {
  // `draw` receives the coordinate, already mapped by the axis. The label's baseline lies 4 below
  // the line, which centres the text on it.
  return grid(axis, style, [&](double y, std::string_view lineStyle, std::string_view label) {
    std::string out = lineStyle.empty() ? std::string() : line(left, y, right, y, lineStyle);
    return label.empty() ? out : out + text(left - gap, y + 4, label, style.label);
  });
}

std::string bottomGrid(const Axis& axis, double top, double bottom, const GridStyle& style, double gap) {
  return grid(axis, style, [&](double x, std::string_view lineStyle, std::string_view label) {
    std::string out = lineStyle.empty() ? std::string() : line(x, top, x, bottom, lineStyle);
    return label.empty() ? out : out + text(x, bottom + gap, label, style.label);
  });
}

std::string_view pictureStyle() {
  // These class names are repeated as plain strings where pictures are drawn and in kUprightGrid,
  // so a rename has to be made in both places.
  return R"(svg { font-family: "DejaVu Sans", Verdana, sans-serif; font-size: 12px; }
svg .title { font-weight: bold; }
svg .tick { fill: #555; font-size: 11px; }
svg .value { font-size: 10px; }
svg .none { fill: #888; font-style: italic; }
svg .axis { stroke: #333; }
svg .grid { stroke: #ddd; }
svg .one { stroke: #333; stroke-dasharray: 4 3; }
svg .whisker { stroke: #222; stroke-width: 1.5; }
svg .pair { font-weight: bold; }
svg .figure { font-variant-numeric: tabular-nums; }
)";
}

std::string inlineSvg(const Picture& picture) {
  // Carries no namespace of its own: HTML needs none, and inside document() it is inherited from
  // the outer element.
  return "<svg width=\"" + number(picture.width) + "\" height=\"" + number(picture.height) +
         "\" viewBox=\"0 0 " + number(picture.width) + " " + number(picture.height) + "\" role=\"img\">\n" +
         picture.content + "</svg>";
}

std::string document(std::span<const Picture> pictures) {
  // The size stands in the opening tag, so it is summed up before any picture is written.
  double width = 0;
  double height = 0;
  for (const auto& picture : pictures) {
    width = std::max(width, picture.width);
    height += picture.height;
  }
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
      number(width) + "\" height=\"" + number(height) + "\" viewBox=\"0 0 " + number(width) + " " +
      number(height) + "\">\n<style>\n" + std::string(pictureStyle()) +
      "</style>\n<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
  // Each picture is moved down by the heights before it: with heights of 300 and 200 the second
  // starts at 300 and the document is 500 high.
  double top = 0;
  for (const auto& picture : pictures) {
    out += "<g transform=\"translate(0 " + number(top) + ")\">" + inlineSvg(picture) + "</g>\n";
    top += picture.height;
  }
  return out + "</svg>\n";
}

// The svg element is left open: the caller appends its content and the closing tag. The font is
// set on the root, as no stylesheet is written here.
std::string begin(double width, double height) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
         number(width) + "\" height=\"" + number(height) + "\" viewBox=\"0 0 " + number(width) + " " +
         number(height) +
         "\" font-family=\"DejaVu Sans, Verdana, sans-serif\" font-size=\"13\">\n"
         "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
}

}  // namespace suite::svg
