/*
 * Converts between single Latin-1 bytes and UTF-8, and repairs text that mixes the two. What
 * counts as well-formed is decided in utf8SequenceLength alone; validUtf8 walks its input by that
 * answer and hands each byte it rejects to appendLatin1, the same encoder latin1ToUtf8 applies to
 * every byte.
 */
#include "suite/util/latin1.h"

namespace suite {

namespace {

void appendLatin1(std::string& out, unsigned char byte) {
  if (byte < 0x80) {
    out += static_cast<char>(byte);
  } else {
    // The top two bits go into the lead byte, the low six into the trail: 0xE9 becomes C3 A9.
    out += static_cast<char>(0xC0 | (byte >> 6));
    out += static_cast<char>(0x80 | (byte & 0x3F));
  }
}

}  // namespace

std::size_t utf8SequenceLength(std::string_view bytes) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const auto lead = byte(0);
  if (lead < 0x80) {
    return 1;
  }
  std::size_t length = 0;
  // Only the second byte's range depends on the lead: E0 80 would be overlong, ED A0 a surrogate,
  // F4 90 above U+10FFFF.
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    low = lead == 0xE0 ? 0xA0 : 0x80;
    high = lead == 0xED ? 0x9F : 0xBF;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    low = lead == 0xF0 ? 0x90 : 0x80;
    high = lead == 0xF4 ? 0x8F : 0xBF;
  } else {
    return 0;
  }
  // The size is compared first, so a sequence cut off at the end is refused before byte(1) is
  // read.
  if (bytes.size() < length || byte(1) < low || byte(1) > high) {
    return 0;
  }
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xBF) {
      return 0;
    }
  }
  return length;
}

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
    appendLatin1(out, static_cast<unsigned char>(c));
  }
  return out;
}

std::string validUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  while (!bytes.empty()) {
    const auto length = utf8SequenceLength(bytes);
    if (length == 0) {
      // Just one byte is given up, so a valid sequence right after it is still found: E2 41
      // becomes C3 A2 41.
      appendLatin1(out, static_cast<unsigned char>(bytes.front()));
      bytes.remove_prefix(1);
    } else {
      out.append(bytes.substr(0, length));
      bytes.remove_prefix(length);
    }
  }
  return out;
}

}  // namespace suite
