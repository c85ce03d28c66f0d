/*
 * Turns option text into numbers strictly: the whole text must be used up, and a fault comes back
 * as the string in the variant instead of an exception. parseWhole and parseReal settle whether
 * the text is a number before they look at its range, so the message tells the two faults apart.
 */
#include "suite/cli/option_values.h"

#include <sched.h>

#include <algorithm>
#include <charconv>
#include <cmath>

#include "suite/util/number_text.h"

namespace suite {

namespace {

std::string quoted(std::string_view text) {
  std::string out = "\"";
  out += text;
  out += '"';
  return out;
}

bool allDigits(std::string_view text) {
  // Empty text needs its own test, as all_of holds for an empty range.
  return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::variant<std::uint64_t, std::string> parseWhole(std::string_view option, std::string_view text,
                                                    std::uint64_t lowest, std::uint64_t highest) {
  const std::string range = " (from " + std::to_string(lowest) + " to " + std::to_string(highest) + ")";
  // "-5" is told as negative, while "-" or "-x" falls through to the message for text that is no
  // whole number.
  if (text.size() > 1 && text[0] == '-' && allDigits(text.substr(1))) {
    return std::string(option) + ": " + std::string(text) + " is negative" + range;
  }
  if (!allDigits(text)) {
    return std::string(option) + ": " + quoted(text) + " is not a whole number" + range;
  }
  std::uint64_t value = 0;
  // With digits alone, from_chars can fail only by overflow: 18446744073709551616, one more than
  // 64 bits hold, is told as out of range.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || value < lowest || value > highest) {
    return std::string(option) + ": " + std::string(text) + " is out of range" + range;
  }
  return value;
}

std::variant<double, std::string> parseReal(std::string_view option, std::string_view text, double lowest,
                                            double highest, std::string_view unit) {
  std::string range = " (from " + shortNumber(lowest) + " to " + shortNumber(highest);
  if (!unit.empty()) {
    range += ' ';
    range += unit;
  }
  range += ')';
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars also reads "nan" and "inf", which are no measure of anything here.
  const bool number = !text.empty() && end == text.data() + text.size() &&
                      (error == std::errc{} || error == std::errc::result_out_of_range) &&
                      !std::isnan(value) && text.find_first_of("nN") == std::string_view::npos &&
                      text.find_first_of("iI") == std::string_view::npos;
  if (!number) {
    return std::string(option) + ": " + quoted(text) + " is not a number" + range;
  }
  // Text such as 1e999 is well formed but too large for a double; from_chars then leaves the value
  // at 0, which may lie within the bounds, so the error must be tested too.
  if (error != std::errc{} || !(value >= lowest && value <= highest)) {
    return std::string(option) + ": " + std::string(text) + " is out of range" + range;
  }
  return value;
}

std::variant<std::vector<unsigned>, std::string> parseCpuList(std::string_view option,
                                                              std::string_view text) {
  // Captures the text as it is now, because the loop below cuts parts off its front and the
  // message should quote all of it.
  const auto fault = [&, whole = text] {
    return std::string(option) + ": " + quoted(whole) + " is not a list of processors such as 0,2-3";
  };
  if (text.starts_with('-')) {
    return std::string(option) + ": " + quoted(text) +
           ": processor numbers are not negative (a list such as 0,2-3)";
  }
  constexpr unsigned kMostCpus = CPU_SETSIZE;
  std::vector<unsigned> cpus;
  while (!text.empty()) {
    const auto comma = text.find(',');
    const auto part = text.substr(0, comma);
    text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    // A trailing comma would otherwise just end the loop, so "0," is refused here; the empty part
    // in "0,,1" fails the digit test instead.
    if (comma != std::string_view::npos && text.empty()) {
      return fault();
    }
    const auto dash = part.find('-');
    const auto first = part.substr(0, dash);
    const auto last = dash == std::string_view::npos ? first : part.substr(dash + 1);
    // Five digits at most keep each number within 99999, so the conversions below cannot overflow
    // and their results go unchecked. "1-2-3" fails here as well, its last part being "2-3".
    if (!allDigits(first) || !allDigits(last) || first.size() > 5 || last.size() > 5) {
      return fault();
    }
    unsigned low = 0;
    unsigned high = 0;
    std::from_chars(first.data(), first.data() + first.size(), low);
    std::from_chars(last.data(), last.data() + last.size(), high);
    // As low is at most high, testing high bounds both and keeps the loop below short; the
    // greatest number accepted is CPU_SETSIZE - 1.
    if (low > high || high >= kMostCpus) {
      return fault();
    }
    for (unsigned cpu = low; cpu <= high; ++cpu) {
      cpus.push_back(cpu);
    }
  }
  // Reached with nothing gathered when the text was empty from the start.
  if (cpus.empty()) {
    return fault();
  }
  std::ranges::sort(cpus);
  // unique drops only equal neighbours, so the sort must come first: "2-3,0,3" is gathered as
  // 2,3,0,3, sorted to 0,2,3,3 and cut to 0,2,3.
  cpus.erase(std::unique(cpus.begin(), cpus.end()), cpus.end());
  return cpus;
}

}  // namespace suite
