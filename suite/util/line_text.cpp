/*
 * Turns outside text into something a terminal can print, in one pass over its UTF-8 sequences.
 * For each sequence terminalText decides whether to keep or escape it; excerpt bounds the input
 * before calling it, and lastErrorLine picks out a line and leaves the rest to excerpt.
 */
#include "suite/util/line_text.h"

#include <cstdio>

#include "suite/util/latin1.h"

namespace suite {

namespace {

constexpr std::size_t kQuotedLineLength = 200;

void appendEscape(std::string& out, unsigned code) {
  char escape[8];
  std::snprintf(escape, sizeof escape, "\\x%02X", code);
  out += escape;
}

}  // namespace

std::string terminalText(std::string_view text, TextShape shape) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const auto byte = static_cast<unsigned char>(text.front());
    const auto length = utf8SequenceLength(text);
    const bool lines = shape == TextShape::Lines;
    if (length == 0) {
      appendEscape(out, byte);
    } else if (length > 1) {
      // C1 controls, U+0080 to U+009F, are C2 80 to C2 9F; some terminals act on them as on ESC [.
      const auto next = static_cast<unsigned char>(text[1]);
      if (byte == 0xC2 && next <= 0x9F) {
        // For these code points the second byte equals the code point, so U+009B prints as \x9B.
        appendEscape(out, next);
      } else {
        out.append(text.substr(0, length));
      }
    } else if (lines && (byte == '\n' || byte == '\t')) {
      out += static_cast<char>(byte);
    } else if (lines && byte == '\r' && text.substr(1, 1) == "\n") {
      // A box's CR LF is a line end too.
      out += static_cast<char>(byte);
    } else if (byte < 0x20 || byte == 0x7F) {
      appendEscape(out, byte);
    } else {
      out += static_cast<char>(byte);
    }
    text.remove_prefix(length == 0 ? 1 : length);
  }
  return out;
}

std::string excerpt(std::string_view line) {
  const bool cut = line.size() > kQuotedLineLength;
  // The limit counts input bytes, before escaping: 200 control bytes come out as 800 characters.
  const auto out = terminalText(line.substr(0, kQuotedLineLength));
  return cut ? out + "..." : out;
}

std::string lastErrorLine(const std::string& errors) {
  auto end = errors.find_last_not_of("\r\n");
  if (end == std::string::npos) {
    return {};
  }
  // Searching back from the last character that is no line end skips the trailing ones: in
  // "ab\nfail\r\n" end is 6, begin 2, and "fail" is quoted.
  const auto begin = errors.rfind('\n', end);
  const auto start = begin == std::string::npos ? 0 : begin + 1;
  return excerpt(std::string_view(errors).substr(start, end + 1 - start));
}

}  // namespace suite
