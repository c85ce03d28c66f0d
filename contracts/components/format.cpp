/*
 * Builds texts from a format in two ways. Format runs one shared parser twice: the first pass adds
 * up the length, the second writes into storage obtained once for that length. A malformed format
 * therefore raises EConvertError while measuring, before there is a result to fill. Sprintf leaves
 * the work to String::Print and turns a negative length into EConvertError.
 */
#include "components/format.h"

#include <cstdarg>
#include <cstring>
#include <limits>
#include <string_view>

#include "components/exceptions.h"

namespace {

// `end` is exclusive and callers include the offending character: "%5d" is quoted whole, while a
// format that stops after "%" quotes just "%".
[[noreturn]] void RaiseBadFormat(std::string_view format, std::size_t start, std::size_t end) {
  String message = "Format \"";
  message += format;
  message += "\": invalid specifier \"";
  message += format.substr(start, end - start);
  message += "\"";
  throw EConvertError(message);
}

// Walks `format`, handing each piece of the result to `emit(chars, padding_before, padding_after)`.
// Both passes of Format, measuring and writing, share it, so they cannot disagree.
template <class Emit>
void WalkFormat(std::string_view format, std::initializer_list<String> args, Emit emit) {
  const String* next = args.begin();
  std::size_t position = 0;
  while (position < format.size()) {
    const std::size_t percent = format.find('%', position);
    if (percent == std::string_view::npos) {
      emit(format.substr(position), 0, 0);
      return;
    }
    if (percent > position) {
      emit(format.substr(position, percent - position), 0, 0);
    }
    std::size_t cursor = percent + 1;
    if (cursor < format.size() && format[cursor] == '%') {
      emit(format.substr(cursor, 1), 0, 0);
      position = cursor + 1;
      continue;
    }
    const bool left = cursor < format.size() && format[cursor] == '-';
    if (left) {
      ++cursor;
    }
    std::size_t width = 0;
    while (cursor < format.size() && format[cursor] >= '0' && format[cursor] <= '9') {
      width = width * 10 + static_cast<std::size_t>(format[cursor] - '0');
      ++cursor;
      // Checked after each digit, so a long run of digits raises as soon as the width passes the
      // largest int.
      if (width > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        RaiseBadFormat(format, percent, cursor);
      }
    }
    if (cursor >= format.size() || format[cursor] != 's') {
      RaiseBadFormat(format, percent, cursor < format.size() ? cursor + 1 : cursor);
    }
    position = cursor + 1;
    // Only a shortage raises; arguments left over when the format ends are ignored.
    if (next == args.end()) {
      String message = "Format \"";
      message += format;
      message += "\": too few arguments";
      throw EConvertError(message);
    }
    const std::string_view arg = next->View();
    ++next;
    // For "ab", "%5s" puts 5 - 2 = 3 blanks before it and "%-5s" puts them after. The comparison
    // keeps the unsigned subtraction from wrapping when the argument is longer than the width.
    const std::size_t padding = width > arg.size() ? width - arg.size() : 0;
    emit(arg, left ? 0 : padding, left ? padding : 0);
  }
}

}  // namespace

String Format(const String& format, std::initializer_list<String> args) {
  std::size_t length = 0;
  WalkFormat(format.View(), args, [&length](std::string_view piece, std::size_t before, std::size_t after) {
    length += before + piece.size() + after;
  });
  String text = String::OfLength(length);
  if (length == 0) {
    return text;
  }
  char* out = text.Chars();
  WalkFormat(format.View(), args, [&out](std::string_view piece, std::size_t before, std::size_t after) {
    std::memset(out, ' ', before);
    out += before;
    std::memcpy(out, piece.data(), piece.size());
    out += piece.size();
    std::memset(out, ' ', after);
    out += after;
  });
  return text;
}

String Sprintf(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  String text;
  int length = 0;
  try {
    length = String::Print(text, format, args);
  } catch (...) {
    // va_end must run on every way out, so an exception from Print is held here just long enough
    // for that.
    va_end(args);
    throw;
  }
  va_end(args);
  if (length < 0) {
    throw EConvertError(String("Sprintf: cannot format \"") + format + "\"");
  }
  return text;
}
