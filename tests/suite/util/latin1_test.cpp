/*
 * Checks the conversions between Latin-1 bytes and UTF-8: two that turn one into the other, and
 * validUtf8, which converts only the bytes that do not form valid UTF-8.
 */
#include "suite/util/latin1.h"

#include <gtest/gtest.h>

#include <string>

namespace suite {
namespace {

TEST(Latin1Bytes, TurnsCodePointsBelow256BackIntoBytes) {
  EXPECT_EQ(latin1Bytes("plain"), "plain");
  // C3 A9 encodes code point E9, which becomes the single byte E9.
  EXPECT_EQ(latin1Bytes("\xC3\xA9t\xC2\xA0"), "\xE9t\xA0");
}

TEST(Latin1ToUtf8, WritesEachByteAsItsCodePointAndLatin1BytesReadsItBack) {
  std::string every;
  for (int byte = 1; byte < 256; ++byte) {
    every += static_cast<char>(byte);
  }
  EXPECT_EQ(latin1ToUtf8("plain"), "plain");
  EXPECT_EQ(latin1ToUtf8("\xE9t\xA0"), "\xC3\xA9t\xC2\xA0");
  // The round trip covers the byte values 1 to 255.
  EXPECT_EQ(latin1Bytes(latin1ToUtf8(every)), every);
}

TEST(ValidUtf8, KeepsUtf8AndReadsEveryOtherByteAsLatin1) {
  // Overlong forms, surrogates, values past the Unicode range and cut sequences are not valid, so
  // their bytes are converted singly: C0 AF becomes C3 80 C2 AF.
  const struct {
    const char* name;
    std::string bytes;
    std::string utf8;
  } cases[] = {
      {"ascii", "/usr/lib/libmimalloc.so.2", "/usr/lib/libmimalloc.so.2"},
      {"utf8 kept", "/home/j\xC3\xBCrgen \xE2\x86\x92 \xF0\x9F\x98\x80",
       "/home/j\xC3\xBCrgen \xE2\x86\x92 \xF0\x9F\x98\x80"},
      {"latin1 word", "Speicher ersch\xF6pft.", "Speicher ersch\xC3\xB6pft."},
      {"latin1 at the end", "/tmp/caf\xE9", "/tmp/caf\xC3\xA9"},
      {"lone continuation",
       "a\x80"
       "b",
       "a\xC2\x80"
       "b"},
      {"overlong slash", "\xC0\xAF", "\xC3\x80\xC2\xAF"},
      {"surrogate", "\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xC2\x80"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", "\xC3\xB4\xC2\x90\xC2\x80\xC2\x80"},
      {"cut sequence", "\xE2\x86", "\xC3\xA2\xC2\x86"},
      {"NUL kept", std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(validUtf8(c.bytes), c.utf8) << c.name;
    // The result is valid UTF-8, so a second pass must leave it alone.
    EXPECT_EQ(validUtf8(validUtf8(c.bytes)), c.utf8) << c.name << ": twice";
  }
}

}  // namespace
}  // namespace suite
