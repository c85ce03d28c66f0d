/*
 * Checks how the text of a command-line option becomes a real number, a whole number or a list of
 * processors. Each parser returns a variant that holds either the value or a message for the user,
 * and the tests first check which one it is and then compare it. Messages are compared in full, so
 * a change of wording, quoting or range text fails here.
 */
#include "suite/cli/option_values.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace suite {
namespace {

struct NumberCase {
  const char* name;
  std::string text;
  // Left at 0 and not looked at when a message is expected.
  double value;         // when read
  // Also the switch between the two outcomes: empty means that the text must be read.
  std::string message;  // when refused: the message begins with it
};

void PrintTo(const NumberCase& c, std::ostream* out) {
  *out << c.name;
}

class ReadsSeconds : public ::testing::TestWithParam<NumberCase> {};

TEST_P(ReadsSeconds, OrSaysWhyNot) {
  // Both bounds belong to the range: "0.1" and "86400" are read.
  const auto parsed = parseReal("--timeout", GetParam().text, 0.1, 86400, "seconds");
  if (GetParam().message.empty()) {
    // Stops the test before std::get<double> could throw on the wrong alternative. The message
    // after << is evaluated only on failure, when the variant does hold a string.
    ASSERT_TRUE(std::holds_alternative<double>(parsed)) << std::get<std::string>(parsed);
    EXPECT_DOUBLE_EQ(std::get<double>(parsed), GetParam().value);
  } else {
    ASSERT_TRUE(std::holds_alternative<std::string>(parsed));
    EXPECT_EQ(std::get<std::string>(parsed), GetParam().message);
  }
}

// Text that is not wholly a finite number, such as "5s" or "nan", is quoted and called no number.
// A number outside the bounds is repeated as typed, without quotes; "1e400" belongs here although
// no double can hold it.
INSTANTIATE_TEST_SUITE_P(
    Texts, ReadsSeconds,
    ::testing::Values(
        NumberCase{"Whole", "300", 300, ""}, NumberCase{"Fraction", "0.25", 0.25, ""},
        NumberCase{"Exponent", "1e3", 1000, ""}, NumberCase{"LowestBound", "0.1", 0.1, ""},
        NumberCase{"HighestBound", "86400", 86400, ""},
        NumberCase{"NotANumber", "nan", 0, "--timeout: \"nan\" is not a number (from 0.1 to 86400 seconds)"},
        NumberCase{"Infinite", "inf", 0, "--timeout: \"inf\" is not a number (from 0.1 to 86400 seconds)"},
        NumberCase{"Word", "soon", 0, "--timeout: \"soon\" is not a number (from 0.1 to 86400 seconds)"},
        NumberCase{"TrailingText", "5s", 0, "--timeout: \"5s\" is not a number (from 0.1 to 86400 seconds)"},
        NumberCase{"Empty", "", 0, "--timeout: \"\" is not a number (from 0.1 to 86400 seconds)"},
        NumberCase{"Zero", "0", 0, "--timeout: 0 is out of range (from 0.1 to 86400 seconds)"},
        NumberCase{"Tiny", "1e-9", 0, "--timeout: 1e-9 is out of range (from 0.1 to 86400 seconds)"},
        NumberCase{"Huge", "1e10", 0, "--timeout: 1e10 is out of range (from 0.1 to 86400 seconds)"},
        NumberCase{"BeyondDouble", "1e400", 0,
                   "--timeout: 1e400 is out of range (from 0.1 to 86400 seconds)"},
        NumberCase{"Negative", "-1", 0, "--timeout: -1 is out of range (from 0.1 to 86400 seconds)"}),
    [](const auto& test) { return test.param.name; });

TEST(ParseWhole, ReadsDigitsWithinTheRangeOnly) {
  EXPECT_EQ(std::get<std::uint64_t>(parseWhole("--runs", "20", 1, 100)), 20u);
  // The largest 64-bit value, 2^64 - 1, must be read without wrapping when it is also the upper
  // bound.
  EXPECT_EQ(std::get<std::uint64_t>(parseWhole("--seed", "18446744073709551615", 0, UINT64_MAX)), UINT64_MAX);
  const struct {
    const char* text;
    const char* message;
  } refused[] = {
      {"abc", "--runs: \"abc\" is not a whole number (from 1 to 100)"},
      {"2.5", "--runs: \"2.5\" is not a whole number (from 1 to 100)"},
      {"-3", "--runs: -3 is negative (from 1 to 100)"},
      {"+3", "--runs: \"+3\" is not a whole number (from 1 to 100)"},
      {"", "--runs: \"\" is not a whole number (from 1 to 100)"},
      {"0", "--runs: 0 is out of range (from 1 to 100)"},
      {"101", "--runs: 101 is out of range (from 1 to 100)"},
      {"99999999999999999999999", "--runs: 99999999999999999999999 is out of range (from 1 to 100)"},
  };
  // A minus sign has its own message, while a plus sign is no whole number at all. The 23-digit
  // text exceeds 64 bits and must still be reported as out of range.
  for (const auto& c : refused) {
    const auto parsed = parseWhole("--runs", c.text, 1, 100);
    ASSERT_TRUE(std::holds_alternative<std::string>(parsed)) << c.text;
    EXPECT_EQ(std::get<std::string>(parsed), c.message);
  }
}

TEST(ParseCpuList, SingleProcessorsAndRangesSortedOnce) {
  using Cpus = std::vector<unsigned>;
  EXPECT_EQ(std::get<Cpus>(parseCpuList("--pin", "2")), (Cpus{2}));
  // Expands to 6, 2, 3, 3, then is sorted with the second 3 dropped.
  EXPECT_EQ(std::get<Cpus>(parseCpuList("--pin", "6,2-3,3")), (Cpus{2, 3, 6}));
  // A range may start and end at the same processor.
  EXPECT_EQ(std::get<Cpus>(parseCpuList("--pin", "0-0")), (Cpus{0}));
  EXPECT_EQ(std::get<std::string>(parseCpuList("--pin", "-1")),
            "--pin: \"-1\": processor numbers are not negative (a list such as 0,2-3)");
  // Empty items, a falling range, an open end, a blank between numbers and a far too large number
  // all get the same message.
  for (const char* text : {"", ",", "1,", "a", "3-2", "1-", "1--2", "1 2", "99999"}) {
    const auto parsed = parseCpuList("--pin", text);
    ASSERT_TRUE(std::holds_alternative<std::string>(parsed)) << text;
    EXPECT_EQ(std::get<std::string>(parsed),
              std::string("--pin: \"") + text + "\" is not a list of processors such as 0,2-3");
  }
}

}  // namespace
}  // namespace suite
