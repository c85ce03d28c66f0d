// Small pieces of SVG written as text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace suite::svg {

// `value` with one decimal, as coordinates are written.
std::string number(double value);
// `text` fit for SVG content and attribute values.
std::string escaped(std::string_view text);
std::string text(double x, double y, std::string_view content, std::string_view attributes = {});
std::string line(double x1, double y1, double x2, double y2, std::string_view attributes);
// Text turned a quarter left about (x, y), as an axis label up the side of a plot.
std::string rotatedText(double x, double y, std::string_view content, std::string_view attributes);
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
// Ticked at 1, 2 and 5 times the powers of ten inside when there are three of them; else widened to the
// nearest of those on each side where that gives three and stretches the axis by at most 60 %; else as
// given, with niceTicks.
LogAxis logAxis(double low, double high);
// A tick's label with as many decimals as `step` needs: 30 for step 10, 0.25 for step 0.05.
std::string tickLabel(double value, double step);
// The label of one of a LogAxis's ticks: "0.5", "1", "2"; with the decimals of the step when they are evenly
// spaced.
std::string logTickLabel(double value, const std::vector<double>& ticks);
// The opening tag of a white document of that size, in the suite's font.
std::string begin(double width, double height);
// The opening tag of a picture of that size inside an HTML page, whose stylesheet styles it.
std::string inlineBegin(double width, double height);

}  // namespace suite::svg
