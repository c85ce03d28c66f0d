#include "suite/util/line_text.h"

#include <cstdio>

namespace suite {

namespace {

constexpr std::size_t kQuotedLineLength = 200;

}  // namespace

std::string excerpt(std::string_view line) {
  const bool cut = line.size() > kQuotedLineLength;
  std::string out;
  for (const char c : line.substr(0, kQuotedLineLength)) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7F) {
      out += c;
      continue;
    }
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\x%02X", byte);
    out += escape;
  }
  return cut ? out + "..." : out;
}

std::string lastErrorLine(const std::string& errors) {
  auto end = errors.find_last_not_of("\r\n");
  if (end == std::string::npos) {
    return {};
  }
  const auto begin = errors.rfind('\n', end);
  const auto start = begin == std::string::npos ? 0 : begin + 1;
  return excerpt(std::string_view(errors).substr(start, end + 1 - start));
}

}  // namespace suite
