/*
 * Turns doubles into text through snprintf: fixed rounds to a given number of decimals, and
 * shortNumber uses the %g form. The plain functions use a set number of decimals. The two Beside
 * functions add decimals until sidesShown finds the rounded text on the same side of the marks as
 * the value itself, or a cap is reached.
 */
#include "suite/util/number_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace suite {

std::string fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  // A negative value that rounds to zero reads "0.0", not "-0.0".
  if (text[0] == '-' && std::strspn(text + 1, "0.") == std::strlen(text + 1)) {
    return text + 1;
  }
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
  // A share of -0.0004 reads "0.0%" without a plus, as it is below zero; exactly 0 reads "+0.0%".
  return share >= 0 && !text.starts_with("-") ? "+" + text : text;
}

namespace {

// Whether `text`, the rounded `value`, shows on which side of each mark, rounded alike, `value` lies.
bool sidesShown(double value, std::initializer_list<double> marks, int decimals, double scale) {
  const std::string text = fixed(value * scale, decimals);
  for (const double mark : marks) {
    const std::string markText = fixed(mark * scale, decimals);
    // Both texts are read back and compared as the exact values are: 2.037 against 2 fails at one
    // decimal, where both read "2.0", and passes at two, "2.04" against "2.00". A value equal to a
    // mark passes at once, since no digits could part them.
    if (value != mark && (text == markText || (std::strtod(text.c_str(), nullptr) >
                                               std::strtod(markText.c_str(), nullptr)) != (value > mark))) {
      return false;
    }
  }
  return true;
}

constexpr int kMostDecimals = 4;

}  // namespace

std::string signedPercentBeside(double share, std::initializer_list<double> marks) {
  int decimals = 1;
  while (decimals < kMostDecimals && !sidesShown(share, marks, decimals, 100)) {
    ++decimals;
  }
  const std::string text = fixed(share * 100, decimals) + "%";
  return share >= 0 && !text.starts_with("-") ? "+" + text : text;
}

std::string pValueBeside(double p, double significance) {
  // With a significance of at least 0.001, this text already puts p below it.
  if (p < 0.001 && significance >= 0.001) {
    return "<0.001";
  }
  int decimals = 3;
  // Stops at six decimals at the latest. A positive p must also not read as zero: 0.00004 against
  // 0.00001 goes from "0.000" to "0.00004".
  while (decimals < kMostDecimals + 2 && (!sidesShown(p, {significance}, decimals, 1) ||
                                          (p > 0 && fixed(p, decimals) == fixed(0, decimals)))) {
    ++decimals;
  }
  return fixed(p, decimals);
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
