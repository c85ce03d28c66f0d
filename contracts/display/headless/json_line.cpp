/*
 * Turns a chain of calls into JSON text: a call first puts a comma if one is due, then its
 * characters go through Put into the fixed buffer, which Flush hands to the stream when full. A
 * single flag, filled_, tracks commas for all nesting levels, so Begin and End calls must be
 * paired in order, and End comes last. The first stream error is kept in error_ and stops further
 * writes, while the calls themselves carry on.
 */
#include "display/headless/json_line.h"

#include <cerrno>
#include <charconv>
#include <ostream>

namespace display::detail {

JsonLine::JsonLine(std::ostream& out) noexcept : out_(out) {
  buffer_[used_++] = '{';
}

JsonLine& JsonLine::Text(std::string_view key, std::string_view latin1) {
  Key(key);
  Quoted(latin1);
  return *this;
}

JsonLine& JsonLine::Text(std::string_view key, std::string_view first, std::string_view second) {
  Key(key);
  Put('"');
  Escaped(first);
  Escaped(second);
  Put('"');
  return *this;
}

JsonLine& JsonLine::Number(std::string_view key, long value) {
  Key(key);
  // A 64-bit long needs at most 20 characters, sign included, so the conversion always fits.
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  Put(std::string_view(digits, static_cast<std::size_t>(result.ptr - digits)));
  return *this;
}

JsonLine& JsonLine::Boolean(std::string_view key, bool value) {
  Key(key);
  Put(value ? std::string_view("true") : std::string_view("false"));
  return *this;
}

JsonLine& JsonLine::BeginArray(std::string_view key) {
  Key(key);
  Put('[');
  // Key has just set the flag for the array as a member; clearing it lets the first element go
  // without a comma.
  filled_ = false;
  return *this;
}

JsonLine& JsonLine::ArrayText(std::string_view latin1) {
  Separate();
  Quoted(latin1);
  return *this;
}

JsonLine& JsonLine::BeginObject() {
  Separate();
  Put('{');
  filled_ = false;
  return *this;
}

JsonLine& JsonLine::EndObject() {
  Put('}');
  // The closed object is itself an element of the enclosing array, so whatever follows it there
  // needs a comma.
  filled_ = true;
  return *this;
}

JsonLine& JsonLine::EndArray() {
  Put(']');
  filled_ = true;
  return *this;
}

int JsonLine::End() {
  Put('}');
  Put('\n');
  Flush();
  if (error_ == 0) {
    errno = 0;
    out_.flush();
    Check();
  }
  return error_;
}

void JsonLine::Key(std::string_view key) {
  Separate();
  Quoted(key);
  Put(':');
}

void JsonLine::Separate() {
  if (filled_) {
    Put(',');
  }
  filled_ = true;
}

void JsonLine::Quoted(std::string_view latin1) {
  Put('"');
  Escaped(latin1);
  Put('"');
}

void JsonLine::Escaped(std::string_view latin1) {
  static constexpr char kHex[] = "0123456789abcdef";
  for (const char c : latin1) {
    const auto code = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        Put("\\\"");
        break;
      case '\\':
        Put("\\\\");
        break;
      case '\b':
        Put("\\b");
        break;
      case '\f':
        Put("\\f");
        break;
      case '\n':
        Put("\\n");
        break;
      case '\r':
        Put("\\r");
        break;
      case '\t':
        Put("\\t");
        break;
      default:
        if (code < 0x20) {
          const char escape[] = {'\\', 'u', '0', '0', kHex[code >> 4], kHex[code & 0xF]};
          Put(std::string_view(escape, sizeof escape));
        } else if (code < 0x80) {
          Put(c);
        } else {
          // Two UTF-8 bytes cover 0x80 to 0xFF: 0xE9 becomes 0xC3 (0xC0 | 3) and 0xA9 (0x80 |
          // 0x29).
          Put(static_cast<char>(0xC0 | (code >> 6)));
          Put(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }
  }
}

void JsonLine::Put(char c) {
  if (used_ == sizeof buffer_) {
    Flush();
  }
  buffer_[used_++] = c;
}

void JsonLine::Put(std::string_view chars) {
  for (const char c : chars) {
    Put(c);
  }
}

void JsonLine::Flush() {
  if (error_ == 0) {
    // Cleared first, so that Check cannot report a stale value from some earlier call.
    errno = 0;
    out_.write(buffer_, static_cast<std::streamsize>(used_));
    Check();
  }
  // Emptied even after an error, when the bytes are dropped, because Put relies on having room
  // after a flush.
  used_ = 0;
}

// The stream keeps only that it failed; the cause is what the failed system call left in errno.
void JsonLine::Check() {
  if (!out_) {
    error_ = errno != 0 ? errno : EIO;
  }
}

}  // namespace display::detail
