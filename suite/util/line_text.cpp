/*
 * Makes foreign text fit to print: lastErrorLine picks the line, excerpt limits its length and
 * terminalText escapes what is left. The escaping runs on the output of validUtf8, so it meets
 * whole sequences only.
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

std::string terminalText(std::string_view text) {
  const auto utf8 = validUtf8(text);
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    if (byte < 0x20 || byte == 0x7F) {
      appendEscape(out, byte);
      continue;
    }
    // C1 controls, U+0080 to U+009F, are C2 80 to C2 9F; some terminals act on them as on ESC [.
    if (byte == 0xC2 && i + 1 < utf8.size()) {
      const auto next = static_cast<unsigned char>(utf8[i + 1]);
      // A continuation byte is at least 0x80, so the upper bound is enough: C2 9B becomes \x9B,
      // while C2 A9 is kept.
      if (next <= 0x9F) {
        appendEscape(out, next);
        ++i;
        continue;
      }
    }
    out += utf8[i];
  }
  return out;
}

std::string excerpt(std::string_view line) {
  const bool cut = line.size() > kQuotedLineLength;
  // Cut before escaping, so no escape is split; the limit counts input bytes, and the result may
  // be longer.
  const auto out = terminalText(line.substr(0, kQuotedLineLength));
  return cut ? out + "..." : out;
}

std::string lastErrorLine(const std::string& errors) {
  auto end = errors.find_last_not_of("\r\n");
  if (end == std::string::npos) {
    return {};
  }
  // For "a\nb\r\n", end is 2 and begin 1, so the excerpt is "b".
  const auto begin = errors.rfind('\n', end);
  const auto start = begin == std::string::npos ? 0 : begin + 1;
  return excerpt(std::string_view(errors).substr(start, end + 1 - start));
}

}  // namespace suite
