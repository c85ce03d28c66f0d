#include "suite/util/latin1.h"

#include <gtest/gtest.h>

#include <string>

namespace suite {
namespace {

TEST(Latin1Bytes, TurnsCodePointsBelow256BackIntoBytes) {
  EXPECT_EQ(latin1Bytes("plain"), "plain");
  EXPECT_EQ(latin1Bytes("\xC3\xA9t\xC2\xA0"), "\xE9t\xA0");
}

TEST(Latin1ToUtf8, WritesEachByteAsItsCodePointAndLatin1BytesReadsItBack) {
  std::string every;
  for (int byte = 1; byte < 256; ++byte) {
    every += static_cast<char>(byte);
  }
  EXPECT_EQ(latin1ToUtf8("plain"), "plain");
  EXPECT_EQ(latin1ToUtf8("\xE9t\xA0"), "\xC3\xA9t\xC2\xA0");
  EXPECT_EQ(latin1Bytes(latin1ToUtf8(every)), every);
}

}  // namespace
}  // namespace suite
