#include "suite/util/number_text.h"

#include <cmath>
#include <cstdio>

namespace suite {

std::string fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

std::string measureText(double value) {
  return fixed(value, 1);
}

std::string ratioText(double ratio) {
  return fixed(ratio, 2);
}

std::string percentText(double share) {
  if (std::isinf(share)) {
    return "inf";
  }
  return fixed(share * 100, 1) + "%";
}

std::string signedPercentText(double share) {
  const std::string text = percentText(share);
  return share >= 0 && !text.starts_with("-") ? "+" + text : text;
}

std::string confidenceText(double confidence) {
  return shortNumber(confidence * 100) + "%";
}

std::string pValueText(double p) {
  return p < 0.001 ? "<0.001" : fixed(p, 3);
}

std::string intervalText(double low, double high, std::string (*format)(double)) {
  std::string out = "[";
  out += format(low);
  out += ", ";
  out += format(high);
  out += ']';
  return out;
}

std::string shortNumber(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

}  // namespace suite
