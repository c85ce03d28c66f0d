/*
 * Checks two ways of building text: Format, which fills %s fields from a list of strings and
 * refuses other specifiers, and Sprintf, which follows printf. Tables drive the Format cases,
 * while allocation counts and forced failures check how both obtain their storage.
 */
#include "components/format.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "components/exceptions.h"
#include "tests/support/allocation_failure.h"

namespace {

// The expected text is the whole result in one test and a fragment of the error message in
// another. args only refers to its strings, so cases are written in place in a table.
struct FormatCase {
  const char* format;
  std::initializer_list<String> args;
  const char* expected;
};

TEST(FormatTest, InsertsAndPads) {
  // A width pads but never cuts: the 13 characters of "Construction:" pass whole through %-5s.
  // Surplus arguments are ignored.
  const FormatCase cases[] = {
      {"%s", {"abc"}, "abc"},
      {"[%s]", {""}, "[]"},
      {"%s-%s", {"a", "b"}, "a-b"},
      {"%-8s|", {"Time:"}, "Time:   |"},
      {"%-5s|", {"Construction:"}, "Construction:|"},
      {"%-13s|", {"Construction:"}, "Construction:|"},
      {"%8s|", {"Time:"}, "   Time:|"},
      {"%2s|", {"abcd"}, "abcd|"},
      {"%0s|", {"ab"}, "ab|"},
      {"%-3s|", {""}, "   |"},
      {"100%%", {}, "100%"},
      {"%% %s %%", {"x"}, "% x %"},
      {"no fields", {}, "no fields"},
      {"", {}, ""},
      {"%s", {"a", "unused"}, "a"},
      {"%-25s\t%s\r\n", {"Construction:", "00:01:234"}, "Construction:            \t00:01:234\r\n"},
      {"%-25s\t%s\r\n", {"A label longer than the width", "x"}, "A label longer than the width\tx\r\n"},
  };
  for (const FormatCase& c : cases) {
    EXPECT_EQ(Format(c.format, c.args).View(), c.expected) << c.format;
  }
}

TEST(FormatTest, SizesTheTextFirst) {
  const String label("Destruction:");
  const String time("00:00:020");
  const String format("%-25s\t%s\r\n");
  // Taken after the three strings exist, so that only the work of Format is counted.
  const long before = allocation::Count();
  const String line = Format(format, {label, time});
  EXPECT_EQ(allocation::Count() - before, 1);
  // The label padded to 25, a tab, 9 characters of time, then the carriage return and line feed:
  // 37.
  EXPECT_EQ(line.Length(), 25u + 1 + 9 + 2);
}

TEST(FormatTest, ASpecifierThatDoesNotFitRaisesEConvertError) {
  // The fragment ends at the character that does not fit, so %.3s is reported as "%.". Too few
  // arguments is an error, unlike too many.
  const FormatCase cases[] = {
      {"%d", {"1"}, "%d"},         {"%", {"1"}, "%"},
      {"%-", {"1"}, "%-"},         {"%5", {"1"}, "%5"},
      {"%-x", {"1"}, "%-x"},       {"%.3s", {"1"}, "%."},
      {"ok %q", {"1"}, "%q"},      {"%s", {}, "too few"},
      {"%s %s", {"1"}, "too few"}, {"%99999999999s", {"1"}, "%9999999999"},
  };
  for (const FormatCase& c : cases) {
    try {
      Format(c.format, c.args);
      ADD_FAILURE() << "no EConvertError for " << c.format;
    } catch (const EConvertError& e) {
      const std::string message = e.what();
      EXPECT_NE(message.find(c.format), std::string::npos) << message;
      EXPECT_NE(message.find(c.expected), std::string::npos) << message;
    }
  }
}

TEST(SprintfTest, FollowsPrintf) {
  EXPECT_EQ(Sprintf("%d|%5.2f|%-4s|%x|%c", -42, 3.14159, "ab", 255u, 'z').View(), "-42| 3.14|ab  |ff|z");
  EXPECT_EQ(Sprintf("%s", "").View(), "");
  EXPECT_TRUE(Sprintf("%s", "").IsEmpty());
  EXPECT_EQ(Sprintf("Total: %u ms", 1234u).View(), "Total: 1234 ms");
  // A long result must arrive whole: 999 spaces and the digit.
  const String wide = Sprintf("%1000d", 7);
  EXPECT_EQ(wide.Length(), 1000u);
  // Built by appending: g++ 12 under link-time optimisation warns falsely about std::string's operator+.
  std::string expected(999, ' ');
  expected += '7';
  EXPECT_EQ(wide.View(), expected);
}

TEST(SprintfTest, SizesTheTextFirst) {
  const long before = allocation::Count();
  const String text = Sprintf("%s and %d more characters than fit a first storage", "text", 40);
  // One allocation means the length is known before storage is taken, with no growing or copying
  // afterwards.
  EXPECT_EQ(allocation::Count() - before, 1);
  EXPECT_EQ(text.View(), "text and 40 more characters than fit a first storage");
}

TEST(FormatTest, EveryAllocationRaisesEOutOfMemoryAndLeaksNothing) {
  const String label("Find:");
  const String time("00:00:321");
  EXPECT_GE(allocation::FailEachAllocation([&] { Format("%-25s\t%s\r\n", {label, time}); }), 1);
  EXPECT_GE(allocation::FailEachAllocation([] { Sprintf("%d entries", 100000); }), 1);
}

}  // namespace
