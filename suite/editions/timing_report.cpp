#include "suite/editions/timing_report.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "suite/util/number_text.h"

namespace suite {

namespace {

struct Line {
  std::string_view label;
  std::uint64_t PhaseTimes::*field;
  double PhaseMillis::*exact = nullptr;
};

// The parsers match line i against entry i, so the order of the entries is the order the report
// must have.
constexpr std::array<Line, 4> kOstraLines{{
    {"Time:", &PhaseTimes::total},
    {"Construction:", &PhaseTimes::construction},
    {"Destruction:", &PhaseTimes::destruction},
    {"Find:", &PhaseTimes::find},
}};

// The label with the blanks and tabs that follow it in the report.
constexpr std::array<Line, 4> kMillisLines{{
    {"Time:\t\t", &PhaseTimes::total},
    {"for Construction:\t", &PhaseTimes::construction},
    {"for Destruction:\t", &PhaseTimes::destruction},
    {"for Find:\t\t", &PhaseTimes::find},
}};

// The plain format's labels, each followed by ": N ms".
constexpr std::array<Line, 4> kPlainLines{{
    {"Construction", &PhaseTimes::construction, &PhaseMillis::construction},
    {"Find", &PhaseTimes::find, &PhaseMillis::find},
    {"Destruction", &PhaseTimes::destruction, &PhaseMillis::destruction},
    {"Total", &PhaseTimes::total, &PhaseMillis::total},
}};

constexpr std::size_t kOstraLabelWidth = 25;
constexpr std::size_t kMostPlainDigits = 15;
// To the nanosecond.
constexpr std::size_t kMostPlainFractionDigits = 6;

// Returns views into `text`, which must outlive them. There is one part more than there are
// separators: "a\n" gives "a" and "", and an empty text gives one empty part. The separator must
// not be empty, or the loop would make no progress.
std::vector<std::string_view> split(std::string_view text, std::string_view separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    const auto at = text.find(separator);
    if (at == std::string_view::npos) {
      parts.push_back(text);
      return parts;
    }
    parts.push_back(text.substr(0, at));
    text.remove_prefix(at + separator.size());
  }
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// Exactly `width` digits at the front of `text`, consumed.
std::optional<std::uint64_t> takeDigits(std::string_view& text, std::size_t width) {
  if (text.size() < width) {
    return std::nullopt;
  }
  for (std::size_t i = 0; i < width; ++i) {
    if (!isDigit(text[i])) {
      return std::nullopt;
    }
  }
  // The characters are known to be digits and the callers ask for 19 at most, so the value fits 64
  // bits and the result of from_chars needs no check. `text` is shortened after the last check, so
  // a failure leaves it as it was.
  std::uint64_t value = 0;
  std::from_chars(text.data(), text.data() + width, value);
  text.remove_prefix(width);
  return value;
}

// "nn:ss:zzz"; the separator is the system's time separator, which may be any one character or none.
std::optional<std::uint64_t> parseMinutesSeconds(std::string_view text) {
  const auto minutes = takeDigits(text, 2);
  if (!minutes) {
    return std::nullopt;
  }
  // Whatever follows the minutes, unless it is a digit, becomes the separator, and the same must
  // follow the seconds. "01:02:003", "01.02.003" and "0102003" all give 62003, while "01:02.003"
  // is refused. With no separator the view stays empty, and starts_with accepts an empty view.
  std::string_view separator;
  if (!text.empty() && !isDigit(text.front())) {
    separator = text.substr(0, 1);
    text.remove_prefix(1);
  }
  const auto seconds = takeDigits(text, 2);
  if (!seconds || !text.starts_with(separator)) {
    return std::nullopt;
  }
  text.remove_prefix(separator.size());
  const auto millis = takeDigits(text, 3);
  // The text must be used up, so a fourth digit of milliseconds or a trailing blank is refused.
  if (!millis || !text.empty() || *minutes > 59 || *seconds > 59) {
    return std::nullopt;
  }
  return (*minutes * 60 + *seconds) * 1000 + *millis;
}

// "HH:MM:SS.mmm", the hours in two digits or more.
std::optional<std::uint64_t> parseHoursMillis(std::string_view text) {
  // takeDigits wants an exact width, so the digits of the hours are counted first.
  std::size_t hourDigits = 0;
  while (hourDigits < text.size() && isDigit(text[hourDigits])) {
    ++hourDigits;
  }
  // Nineteen digits fit the count; whether the whole span fits in milliseconds is asked below.
  if (hourDigits < 2 || hourDigits > 19) {
    return std::nullopt;
  }
  const auto hours = takeDigits(text, hourDigits);
  if (!text.starts_with(':')) {
    return std::nullopt;
  }
  text.remove_prefix(1);
  const auto minutes = takeDigits(text, 2);
  if (!minutes || !text.starts_with(':')) {
    return std::nullopt;
  }
  text.remove_prefix(1);
  const auto seconds = takeDigits(text, 2);
  if (!seconds || !text.starts_with('.')) {
    return std::nullopt;
  }
  text.remove_prefix(1);
  const auto millis = takeDigits(text, 3);
  if (!millis || !text.empty() || *minutes > 59 || *seconds > 59) {
    return std::nullopt;
  }
  // The span in a signed 64-bit count of milliseconds, as the runner's clocks count.
  constexpr std::uint64_t kMostMillis = std::numeric_limits<std::int64_t>::max();
  constexpr std::uint64_t kMillisPerHour = 3600 * 1000;
  const std::uint64_t withinHour = (*minutes * 60 + *seconds) * 1000 + *millis;
  // Divides instead of multiplying, because the product could wrap for large hours. The
  // subtraction cannot wrap, as `withinHour` is below 3600000. The longest span accepted is
  // 2562047788015:12:55.807.
  if (*hours > (kMostMillis - withinHour) / kMillisPerHour) {
    return std::nullopt;
  }
  return *hours * kMillisPerHour + withinHour;
}

// Tabs and line ends are written as escapes, which keeps the message on one line and shows the
// whitespace the formats depend on.
std::string quoted(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    switch (c) {
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\n':
        out += "\\n";
        break;
      default:
        out += c;
    }
  }
  return out + "\"";
}

std::variant<PhaseTimes, TimingReportError> parseMinutesSecondsReport(std::string_view text) {
  // Every line ends with "\r\n", the last one included.
  auto lines = split(text, "\r\n");
  // Four terminated lines split into five parts, the last one empty. A missing final line end or
  // text after it fails here.
  if (lines.size() != kOstraLines.size() + 1 || !lines.back().empty()) {
    return TimingReportError{"expected four lines each ending with \\r\\n in report " + quoted(text)};
  }
  PhaseTimes times;
  for (std::size_t i = 0; i < kOstraLines.size(); ++i) {
    const auto line = lines[i];
    const auto& expected = kOstraLines[i];
    // Without a tab, `padded` is the whole line and `labelled` is false, so `tab + 1` is not
    // reached with npos.
    const auto tab = line.find('\t');
    const auto padded = line.substr(0, tab);
    const bool labelled = tab != std::string_view::npos && padded.starts_with(expected.label) &&
                          padded.size() == std::max(kOstraLabelWidth, expected.label.size()) &&
                          padded.find_first_not_of(' ', expected.label.size()) == std::string_view::npos;
    if (!labelled) {
      return TimingReportError{"expected the line " + quoted(expected.label) + " padded to 25, got " +
                               quoted(line)};
    }
    const auto value = parseMinutesSeconds(line.substr(tab + 1));
    if (!value) {
      return TimingReportError{"expected a time nn:ss:zzz in " + quoted(line)};
    }
    times.*expected.field = *value;
  }
  return times;
}

std::variant<PhaseTimes, TimingReportError> parseHoursMillisReport(std::string_view text) {
  // A line end after the fourth line would add a fifth, empty part and fail the count. A "\r"
  // before a line end is refused later, as parseHoursMillis must use up its text.
  const auto lines = split(text, "\n");
  if (lines.size() != kMillisLines.size()) {
    return TimingReportError{"expected four lines in report " + quoted(text)};
  }
  PhaseTimes times;
  for (std::size_t i = 0; i < kMillisLines.size(); ++i) {
    const auto line = lines[i];
    const auto& expected = kMillisLines[i];
    if (!line.starts_with(expected.label)) {
      return TimingReportError{"expected the line to begin " + quoted(expected.label) + ", got " +
                               quoted(line)};
    }
    const auto value = parseHoursMillis(line.substr(expected.label.size()));
    if (!value) {
      return TimingReportError{"expected a time HH:MM:SS.mmm in " + quoted(line)};
    }
    times.*expected.field = *value;
  }
  return times;
}

struct PlainTime {
  std::uint64_t rounded = 0;
  double exact = 0;
  double step = 1;
};

// 1 to 15 digits of whole milliseconds, then, optionally, a point and 1 to 6 digits of their fraction.
std::optional<PlainTime> parsePlainTime(std::string_view text) {
  const auto point = text.find('.');
  const auto whole = text.substr(0, point);
  const auto fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  const bool fractionShaped =
      point == std::string_view::npos || (!fraction.empty() && fraction.size() <= kMostPlainFractionDigits);
  if (whole.empty() || whole.size() > kMostPlainDigits || !std::ranges::all_of(whole, isDigit) ||
      !fractionShaped || !std::ranges::all_of(fraction, isDigit)) {
    return std::nullopt;
  }
  PlainTime time;
  std::from_chars(whole.data(), whole.data() + whole.size(), time.rounded);
  if (!fraction.empty()) {
    std::from_chars(text.data(), text.data() + text.size(), time.exact);
    time.step = std::pow(10.0, -static_cast<double>(fraction.size()));
    // To the nearest, a half up: the digits after the first do not change where a fraction rounds to.
    time.rounded += fraction.front() >= '5' ? 1 : 0;
  } else {
    time.exact = static_cast<double>(time.rounded);
  }
  return time;
}

std::variant<TimingReport, TimingReportError> parsePlainReport(std::string_view text) {
  // One final line end at most; each line ends with "\n" or "\r\n".
  if (text.ends_with("\n")) {
    text.remove_suffix(text.ends_with("\r\n") ? 2 : 1);
  }
  const auto lines = split(text, "\n");
  if (lines.size() != kPlainLines.size()) {
    return TimingReportError{"expected four lines in report " + quoted(text)};
  }
  TimingReport report;
  for (std::size_t i = 0; i < kPlainLines.size(); ++i) {
    auto line = lines[i];
    if (line.ends_with('\r')) {
      line.remove_suffix(1);
    }
    const auto& expected = kPlainLines[i];
    const std::string prefix = std::string(expected.label) + ": ";
    auto digits = line.substr(std::min(prefix.size(), line.size()));
    const bool shaped = line.starts_with(prefix) && digits.ends_with(" ms");
    if (shaped) {
      digits.remove_suffix(3);
    }
    const auto time = shaped ? parsePlainTime(digits) : std::nullopt;
    if (!time) {
      return TimingReportError{"expected the line " + quoted(std::string_view(prefix + "N ms")) + ", got " +
                               quoted(line)};
    }
    report.millis.*expected.field = time->rounded;
    report.exact.*expected.exact = time->exact;
    report.stepMillis = std::min(report.stepMillis, time->step);
  }
  return report;
}

// A report of whole milliseconds, as the Ostra, Merrow and Kestle formats write them.
std::variant<TimingReport, TimingReportError> inWholeMillis(
    std::variant<PhaseTimes, TimingReportError> parsed) {
  if (auto* error = std::get_if<TimingReportError>(&parsed)) {
    return std::move(*error);
  }
  const auto& times = std::get<PhaseTimes>(parsed);
  const auto exact = [](std::uint64_t millis) { return static_cast<double>(millis); };
  return TimingReport{
      times, {exact(times.total), exact(times.construction), exact(times.destruction), exact(times.find)}, 1};
}

}  // namespace

std::optional<std::string> sumsFault(const TimingReport& report, ReportFormat format) {
  if (format != ReportFormat::Plain) {
    return std::nullopt;
  }
  const auto& times = report.exact;
  const double phases = times.construction + times.find + times.destruction;
  // Each figure is rounded to the step: the phases' sum may come out up to one and a half steps above
  // their own, the total half a step below its own; a step a phase covers both. Counted in steps, which
  // the figures are whole numbers of, so that no fraction of a decimal step is lost in binary.
  constexpr double kPhasesRounding = 3;
  const auto steps = [&](double value) { return std::round(value / report.stepMillis); };
  if (steps(times.total) >=
      steps(times.construction) + steps(times.find) + steps(times.destruction) - kPhasesRounding) {
    return std::nullopt;
  }
  const double rounding = kPhasesRounding * report.stepMillis;
  const int decimals = static_cast<int>(std::lround(std::max(0.0, -std::log10(report.stepMillis))));
  const auto ms = [&](double value) { return fixed(value, decimals) + " ms"; };
  return "its Total of " + ms(times.total) + " is below the sum of its phases, " + ms(phases) +
         " (Construction " + ms(times.construction) + ", Find " + ms(times.find) + ", Destruction " +
         ms(times.destruction) + "), by more than the " + ms(rounding) + " its rounding allows";
}

std::variant<TimingReport, TimingReportError> parseTimingReport(std::string_view text, ReportFormat format) {
  switch (format) {
    case ReportFormat::MinutesSeconds:
      return inWholeMillis(parseMinutesSecondsReport(text));
    case ReportFormat::HoursMillis:
      return inWholeMillis(parseHoursMillisReport(text));
    case ReportFormat::Plain:
      return parsePlainReport(text);
  }
  return TimingReportError{"unknown report format"};
}

}  // namespace suite
