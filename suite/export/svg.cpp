#include "suite/export/svg.h"

#include <array>

#include "suite/util/number_text.h"

namespace suite::svg {

namespace {

constexpr std::array<std::string_view, 7> kColours{"#0072B2", "#E69F00", "#009E73", "#CC79A7",
                                                   "#56B4E9", "#D55E00", "#F0E442"};

}  // namespace

std::string number(double value) {
  return fixed(value, 1);
}

std::string escaped(std::string_view text) {
  std::string out;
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

std::string begin(double width, double height) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
         number(width) + "\" height=\"" + number(height) + "\" viewBox=\"0 0 " + number(width) + " " +
         number(height) +
         "\" font-family=\"DejaVu Sans, Verdana, sans-serif\" font-size=\"13\">\n"
         "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
}

}  // namespace suite::svg
