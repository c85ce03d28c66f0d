// Small pieces of SVG written as text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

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
// The opening tag of a white document of that size, in the suite's font.
std::string begin(double width, double height);

}  // namespace suite::svg
