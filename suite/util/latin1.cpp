#include "suite/util/latin1.h"

namespace suite {

std::string latin1Bytes(std::string_view utf8) {
  std::string bytes;
  bytes.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    // Code points 0x80..0xFF are two bytes, 110000xx 10xxxxxx; anything else is kept as it came.
    if ((lead & 0xFE) == 0xC2 && i + 1 < utf8.size()) {
      const auto trail = static_cast<unsigned char>(utf8[i + 1]);
      bytes += static_cast<char>(((lead & 0x03) << 6) | (trail & 0x3F));
      ++i;
    } else {
      bytes += static_cast<char>(lead);
    }
  }
  return bytes;
}

std::string latin1ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      out += c;
    } else {
      out += static_cast<char>(0xC0 | (byte >> 6));
      out += static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
  return out;
}

}  // namespace suite
