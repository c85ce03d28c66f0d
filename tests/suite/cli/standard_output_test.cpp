/*
 * Checks what is reported when the program's standard output cannot take what was written to it.
 * Linux device files stand in for the stream: /dev/full refuses a write once the buffer is
 * flushed, /dev/null accepts it. The finishing call must then settle the exit status and the error
 * text.
 */
#include "suite/cli/standard_output.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "suite/cli/command_line.h"

namespace suite {
namespace {

struct OutputCase {
  int status;
  int expected;
};

class StandardOutput : public ::testing::TestWithParam<OutputCase> {};

TEST_P(StandardOutput, AFailedWriteIsToldWithItsCause) {
  std::FILE* full = std::fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  // The five bytes stay in the stdio buffer, so fputs itself meets no error; the device refuses
  // them only at a flush.
  std::fputs("lost\n", full);
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(finishStandardOutput(GetParam().status, out, full, err), GetParam().expected);
  std::fclose(full);
  EXPECT_EQ(err.str(), "vantrel: cannot write to standard output: No space left on device\n");
}

// A status of 0 turns into a failure, while a status that already tells of an error is kept.
INSTANTIATE_TEST_SUITE_P(Statuses, StandardOutput,
                         ::testing::Values(OutputCase{0, kExitFailure}, OutputCase{kExitUsage, kExitUsage}));

TEST(StandardOutput, AWriteThatArrivedKeepsTheStatus) {
  std::FILE* sink = std::fopen("/dev/null", "w");
  ASSERT_NE(sink, nullptr);
  std::fputs("kept\n", sink);
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(finishStandardOutput(0, out, sink, err), 0);
  std::fclose(sink);
  EXPECT_EQ(err.str(), "");
}

}  // namespace
}  // namespace suite
