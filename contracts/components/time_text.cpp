/*
 * Turns the fraction of a day count into text by walking LongTimeFormat from left to right. The
 * time is first split into hours, minutes, seconds and milliseconds; each pass of the loop then
 * consumes a letter run, a colon, a quoted stretch or one other character. Both format globals are
 * read afresh on each call.
 */
#include "components/time_text.h"

#include <cmath>
#include <cstdint>
#include <string_view>

#include "components/exceptions.h"

String LongTimeFormat = "hh:nn:ss";
String TimeSeparator = ":";

namespace {

constexpr double kMillisecondsPerDay = 86400000.0;

// Appends `value` in decimal, with leading zeros up to `digits` digits.
void AppendNumber(String& text, unsigned value, int digits) {
  char buffer[16];
  int used = 0;
  // Digits come out lowest first, so the buffer is read backwards; do-while gives zero its one
  // digit.
  do {
    buffer[used++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (used < digits) {
    buffer[used++] = '0';
  }
  while (used > 0) {
    text += buffer[--used];
  }
}

// How many times `c` repeats from `position`, up to `longest`.
std::size_t RunLength(std::string_view format, std::size_t position, char c, std::size_t longest) {
  std::size_t length = 0;
  while (length < longest && position + length < format.size() && format[position + length] == c) {
    ++length;
  }
  return length;
}

}  // namespace

String TimeToStr(TDateTime time) {
  if (!std::isfinite(time)) {
    throw EConvertError("TimeToStr: the time is not a finite number");
  }
  // The sign is dropped: -1.25 gives 06:00:00. Rounding before the split lets carries reach every
  // field.
  const double rounded = std::round(std::fabs(time) * kMillisecondsPerDay);
  // The remainder drops whole days and fits unsigned; 0.999999999 rounds up to a full day and
  // gives 0.
  const auto milliseconds = static_cast<unsigned>(std::fmod(rounded, kMillisecondsPerDay));
  const unsigned hours = milliseconds / 3600000;
  const unsigned minutes = milliseconds / 60000 % 60;
  const unsigned seconds = milliseconds / 1000 % 60;
  const unsigned millis = milliseconds % 1000;

  const std::string_view format = LongTimeFormat.View();
  String text;
  std::size_t position = 0;
  while (position < format.size()) {
    const char c = format[position];
    switch (c) {
      case 'h':
      case 'n':
      case 's': {
        // At nine hours "h" gives 9, "hh" 09, and "hhh" 099, as two runs.
        const std::size_t run = RunLength(format, position, c, 2);
        const unsigned value = c == 'h' ? hours : (c == 'n' ? minutes : seconds);
        AppendNumber(text, value, static_cast<int>(run));
        position += run;
        break;
      }
      case 'z': {
        // With 7 milliseconds "zzz" gives 007, but "zz" counts as two single letters and gives 77.
        const std::size_t run = RunLength(format, position, 'z', 3) == 3 ? 3 : 1;
        AppendNumber(text, millis, static_cast<int>(run));
        position += run;
        break;
      }
      case ':':
        text += TimeSeparator;
        ++position;
        break;
      case '\'':
      case '"': {
        // Quoted text stands as it is; an unclosed quote runs to the end.
        const std::size_t close = format.find(c, position + 1);
        const std::size_t end = close == std::string_view::npos ? format.size() : close;
        text += format.substr(position + 1, end - position - 1);
        position = close == std::string_view::npos ? end : end + 1;
        break;
      }
      default:
        text += c;
        ++position;
        break;
    }
  }
  return text;
}
