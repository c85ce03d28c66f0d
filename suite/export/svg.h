// Pictures written as SVG: their elements, the axes with their ticks, and the documents and pages they go
// into.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace suite::svg {

// `value` with one decimal, as coordinates are written.
std::string number(double value);
// `text` fit for SVG content and attribute values.
std::string escaped(std::string_view text);

// The elements, each on a line of its own. `attributes` are written as given, `class="grid"`; a title is
// the element's tooltip.
std::string text(double x, double y, std::string_view content, std::string_view attributes = {});
// Text turned a quarter left about (x, y), as an axis label up the side of a plot.
std::string rotatedText(double x, double y, std::string_view content, std::string_view attributes);
std::string line(double x1, double y1, double x2, double y2, std::string_view attributes);
std::string rect(double x, double y, double width, double height, std::string_view attributes,
                 std::string_view title = {});
std::string circle(double x, double y, double radius, std::string_view attributes,
                   std::string_view title = {});
struct Point {
  double x;
  double y;
};
std::string polyline(std::initializer_list<Point> points, std::string_view attributes);
std::string polyline(std::span<const Point> points, std::string_view attributes);
std::string polygon(std::initializer_list<Point> points, std::string_view attributes, std::string_view title);
// `name="value"`, the value escaped.
std::string attribute(std::string_view name, std::string_view value);

// The colour of the `index`th edition in every chart and report: Okabe and Ito's palette, which readers
// with colour-blindness also tell apart; it repeats after seven.
std::string colour(std::size_t index);
// The colour of the `index`th pair of editions compared by a ratio: darker hues from none of the editions'
// palette, so that a ratio is not read as an edition; it repeats after six.
std::string ratioColour(std::size_t index);

// 1, 2 or 5 times a power of ten, the step nearest to `span` (> 0) split into `steps` steps.
double niceStep(double span, int steps);
// The multiples of niceStep(high - low, steps) from `low` to `high`.
std::vector<double> niceTicks(double low, double high, int steps);
// A logarithmic axis that shows at least `low` to `high` (0 < low < high), and its ticks.
struct LogAxis {
  double low = 0;
  double high = 0;
  std::vector<double> ticks;
};
// Widened to the nearest of 1, 2 and 5 times a power of ten on each side and ticked at each of them, where
// that gives three and stretches the axis by at most 60 %; else ticked at those inside when there are three;
// else, for a narrow span, widened to the nearest multiple of niceStep on each side and ticked at each. So a
// tick lies at or beyond the lowest and the highest value, but on a wide span that no 1-2-5 widening suits.
LogAxis logAxis(double low, double high);
// A tick's label with as many decimals as `step` needs: 30 for step 10, 0.25 for step 0.05.
std::string tickLabel(double value, double step);
// The label of one of a LogAxis's ticks: "0.5", "1", "2"; with the decimals of the step when they are evenly
// spaced.
std::string logTickLabel(double value, const std::vector<double>& ticks);

// A value on an axis; an empty label marks a fainter line of the grid only.
struct Tick {
  double value;
  std::string label;
};

// One axis of a plot: the values from `low` to `high` laid from the coordinate `from` to `to` (on an
// upright axis `from` is the bottom), in proportion or in proportion to their logarithms, and its ticks.
class Axis {
 public:
  enum class Scale { Linear, Logarithmic };

  Axis(Scale scale, double low, double high, double from, double to, std::vector<Tick> ticks);
  // From `low` to `high`, ticked at niceTicks(low, high, steps).
  static Axis linear(double low, double high, int steps, double from, double to);
  // From `low` (0) up to the first multiple of niceStep(highest - low, steps) that reaches `highest`.
  static Axis upTo(double highest, int steps, double from, double to, double low = 0);
  // Over logAxis(low, high), labelled with logTickLabel.
  static Axis logarithmic(double low, double high, double from, double to);

  // The coordinate of `value`; on a logarithmic axis, one at or below `low` lies at `from`.
  double operator()(double value) const;
  double low() const { return low_; }
  double high() const { return high_; }
  const std::vector<Tick>& ticks() const { return ticks_; }

 private:
  Scale scale_;
  double low_;
  double high_;
  double from_;
  double to_;
  std::vector<Tick> ticks_;
};

// How an axis's grid and tick labels are drawn, as attributes; an empty line style draws no line.
struct GridStyle {
  std::string_view grid;        // the line across the plot at a labelled tick
  std::string_view label;       // the tick labels, `text-anchor` included
  std::string_view minor = {};  // the line at an unlabelled tick
  // A value whose line is drawn as `markLine`, ticked or not: 0 of a time, 1 of a ratio.
  std::optional<double> mark = {};
  std::string_view markLine = {};
};

// The grid of an upright axis of the pictures' classes, its line at 0 drawn as the axis.
inline constexpr GridStyle kUprightGrid{.grid = R"(class="grid")",
                                        .label = R"(text-anchor="end" class="tick")",
                                        .mark = 0.0,
                                        .markLine = R"(class="axis")"};

// For an upright axis: at each tick a line across from x `left` to `right`, its label `gap` left of `left`.
std::string leftGrid(const Axis& axis, double left, double right, const GridStyle& style, double gap = 8);
// For a lying axis: at each tick a line from y `top` down to `bottom`, its label `gap` below `bottom`.
std::string bottomGrid(const Axis& axis, double top, double bottom, const GridStyle& style, double gap = 16);

// What is drawn of a picture, with its size: the content of its svg element.
struct Picture {
  double width = 0;
  double height = 0;
  std::string content;
};

// The rules that style the classes the bench's pictures use, in the HTML page and in their own document.
std::string_view pictureStyle();
// A picture inside an HTML page, whose stylesheet holds pictureStyle().
std::string inlineSvg(const Picture& picture);
// Pictures one below the other as a white SVG document of their widest width, with pictureStyle().
std::string document(std::span<const Picture> pictures);

// The opening tag of a white document of that size, in the suite's font, for a picture that styles its
// elements itself.
std::string begin(double width, double height);

}  // namespace suite::svg
