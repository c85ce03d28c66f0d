/*
 * Tests reading a program's timing report and checking that its total is plausible. Report texts
 * in three formats go through the parser, which returns either a report or an error with a cause.
 * Accepted reports are compared as whole milliseconds, as exact fractions and by their step;
 * malformed ones need only give some cause. The sums tests parse first and hand the result to the
 * check, which compares the total with its phases and allows for rounding by the step. The cases
 * are tables, each run by one parameterized test.
 */
#include "suite/editions/timing_report.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <variant>

#include "tests/support/fake_twins.h"

namespace suite {
namespace {

using testing::ostraReport;

// Builds an HoursMillis text: two tabs after Time and Find, one after the others, and no line end
// after the last value, since the parser refuses one there. The arguments are in line order, total
// first; all are plain strings, so a swapped pair would still compile.
std::string millisReport(const char* total, const char* construction, const char* destruction,
                         const char* find) {
  return std::string("Time:\t\t") + total + "\nfor Construction:\t" + construction + "\nfor Destruction:\t" +
         destruction + "\nfor Find:\t\t" + find;
}

struct ParseCase {
  // Becomes the suffix of the test's name, so it must be unique within its table and hold only
  // letters and digits.
  const char* name;
  std::string text;
  ReportFormat format;
  // In the order total, construction, destruction, find, whatever the order of the lines in the
  // text: Plain puts its total last and Find before Destruction.
  PhaseTimes expected;
  // The times as written, where a line has a fraction; none: the whole milliseconds of `expected`.
  std::optional<PhaseMillis> exact = std::nullopt;
  // The finest resolution among the four lines, in milliseconds. It stays 1 unless a Plain line
  // has a fraction: 693.25 beside 999999999999999.9 gives 0.01.
  double step = 1;
};

// GoogleTest finds this through the namespace of the argument's type, so it has to stay beside the
// struct. Without it, a failure would print the raw bytes of the case, pointers included, instead
// of its name.
void PrintTo(const ParseCase& c, std::ostream* out) {
  *out << c.name;
}

class ParsesReport : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParsesReport, ReadsTheTotalAndTheThreePhases) {
  const auto parsed = parseTimingReport(GetParam().text, GetParam().format);
  // The text after << is evaluated only when the assertion fails. That matters, as std::get would
  // throw on a variant that holds a report. Stopping here also protects the std::get on the next
  // line.
  ASSERT_TRUE(std::holds_alternative<TimingReport>(parsed)) << std::get<TimingReportError>(parsed).cause;
  const auto& report = std::get<TimingReport>(parsed);
  const PhaseTimes& whole = GetParam().expected;
  // A double holds integers exactly only up to 2^53. The longest span, 9223372036854775807,
  // becomes 2^63 here, so the parser's exact value has to round the same way to compare equal.
  const auto ms = [](std::uint64_t value) { return static_cast<double>(value); };
  EXPECT_EQ(report.millis, whole);
  // Compared without tolerance: a parsed 20.3 must be the very double that the literal 20.3 gives.
  // Cases without `exact` demand the whole milliseconds as doubles.
  EXPECT_EQ(report.exact, GetParam().exact.value_or(PhaseMillis{ms(whole.total), ms(whole.construction),
                                                                ms(whole.destruction), ms(whole.find)}));
  EXPECT_DOUBLE_EQ(report.stepMillis, GetParam().step);
}

// In the Ostra format 01:02:345 is 1 * 60000 + 2 * 1000 + 345 = 62345 ms, and 59:59:999 is the
// highest it can show. Its separators may be absent or another character, as the fields have fixed
// widths. HoursMillis has no upper limit of 24 hours: 25:01:01.001 gives 90061001 ms, and
// 1193:02:47.295 is 2^32 - 1 ms. Plain takes either line ending, and may lack the last one. In the
// fractions case 693.5 rounds to 694 and 714.49 to 714, while the six digits of 0.000001 set the
// step.
INSTANTIATE_TEST_SUITE_P(
    Formats, ParsesReport,
    ::testing::Values(
        ParseCase{"OstraZero",
                  ostraReport("00:00:000", "00:00:000", "00:00:000", "00:00:000"),
                  ReportFormat::MinutesSeconds,
                  {0, 0, 0, 0}},
        ParseCase{"Ostra",
                  ostraReport("01:02:345", "00:41:007", "00:03:999", "59:59:999"),
                  ReportFormat::MinutesSeconds,
                  {62345, 41007, 3999, 3599999}},
        // 1 h 2 min 3.004 s: the report has lost the hour, so it reads as 2 min 3.004 s.
        ParseCase{"OstraWrappedHour",
                  ostraReport("02:03:004", "02:03:004", "00:00:001", "00:00:002"),
                  ReportFormat::MinutesSeconds,
                  {123004, 123004, 1, 2}},
        ParseCase{"OstraWithoutSeparator",
                  ostraReport("0102345", "0041007", "0003999", "0000001"),
                  ReportFormat::MinutesSeconds,
                  {62345, 41007, 3999, 1}},
        ParseCase{"OstraOtherSeparator",
                  ostraReport("01.02.345", "00.41.007", "00.03.999", "00.00.001"),
                  ReportFormat::MinutesSeconds,
                  {62345, 41007, 3999, 1}},
        ParseCase{"MillisZero",
                  millisReport("00:00:00.000", "00:00:00.000", "00:00:00.000", "00:00:00.000"),
                  ReportFormat::HoursMillis,
                  {0, 0, 0, 0}},
        ParseCase{"Millis",
                  millisReport("01:02:03.004", "00:00:00.999", "25:01:01.001", "00:00:12.345"),
                  ReportFormat::HoursMillis,
                  {3723004, 999, 90061001, 12345}},
        ParseCase{"MillisHundredHours",
                  millisReport("100:00:00.000", "00:00:00.001", "00:00:00.000", "00:00:00.000"),
                  ReportFormat::HoursMillis,
                  {360000000, 1, 0, 0}},
        ParseCase{"MillisLargestCount",
                  millisReport("1193:02:47.295", "1193:02:47.295", "00:00:00.000", "00:00:00.000"),
                  ReportFormat::HoursMillis,
                  {4294967295, 4294967295, 0, 0}},
        // The most a signed 64-bit count of milliseconds holds.
        ParseCase{"MillisLongestSpan",
                  millisReport("2562047788015:12:55.807", "00:00:00.000", "00:00:00.000", "00:00:00.000"),
                  ReportFormat::HoursMillis,
                  {9223372036854775807u, 0, 0, 0}},
        ParseCase{"Plain",
                  "Construction: 171 ms\nFind: 693 ms\nDestruction: 142 ms\nTotal: 1010 ms\n",
                  ReportFormat::Plain,
                  {1010, 171, 142, 693}},
        ParseCase{"PlainCarriageReturnsNoFinalLineEnd",
                  "Construction: 0 ms\r\nFind: 1 ms\r\nDestruction: 2 ms\r\nTotal: 999999999999999 ms",
                  ReportFormat::Plain,
                  {999999999999999, 0, 2, 1}},
        // Fractions to the nanosecond, each line with its own digits: the step is the finest of them,
        // and the whole milliseconds are the nearest, a half up.
        ParseCase{"PlainFractions",
                  "Construction: 20.3 ms\nFind: 693.5 ms\nDestruction: 0.000001 ms\nTotal: 714.49 ms\n",
                  ReportFormat::Plain,
                  {714, 20, 0, 694},
                  PhaseMillis{714.49, 20.3, 0.000001, 693.5},
                  0.000001},
        ParseCase{"PlainFractionsBesideWholeMilliseconds",
                  "Construction: 20 ms\nFind: 693.25 ms\nDestruction: 999999999999999.9 ms\nTotal: 714 ms\n",
                  ReportFormat::Plain,
                  {714, 20, 1000000000000000, 693},
                  PhaseMillis{714, 20, 999999999999999.9, 693.25},
                  0.01}),
    [](const auto& test) { return test.param.name; });

struct MalformedCase {
  const char* name;
  std::string text;
  ReportFormat format;
};

void PrintTo(const MalformedCase& c, std::ostream* out) {
  *out << c.name;
}

class RejectsReport : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(RejectsReport, WithACause) {
  const auto parsed = parseTimingReport(GetParam().text, GetParam().format);
  // A fatal check, since std::get on the next line would throw if the text had been accepted.
  ASSERT_TRUE(std::holds_alternative<TimingReportError>(parsed));
  // Only the presence of a cause is pinned, so its wording can change without touching this table.
  EXPECT_FALSE(std::get<TimingReportError>(parsed).cause.empty());
}

// A well-formed report that the cases below damage in one place. Its first line takes 37
// characters, line end included, so substr(37) drops it. Replacing the 13 characters of
// "Construction:" there with "Destruction: " keeps the column width, which leaves the label as the
// only fault.
const std::string kOstra = ostraReport("00:01:000", "00:00:500", "00:00:100", "00:00:200");
// Cut by fixed offsets below: "Construction: 171 ms\n" is 21 characters and "Find: 693 ms\n"
// another 13, hence substr(21) and substr(34). Changing a value to another number of digits here
// would shift the cuts and make cases fail for the wrong reason.
const std::string kPlain = "Construction: 171 ms\nFind: 693 ms\nDestruction: 142 ms\nTotal: 1010 ms\n";
// Its first label, "Time:" with two tabs, is 7 characters, which is what substr(7) removes to put
// back a single tab.
const std::string kMillis = millisReport("00:00:01.000", "00:00:00.500", "00:00:00.100", "00:00:00.200");

// Several cases sit just past an accepted one: minute 60 after 59, 55.808 after 55.807 in the
// longest span, seven fraction digits after six, sixteen whole digits after fifteen, two final
// line ends after one. The cases of fifteen and twenty hour digits guard against wrap-around:
// 10^19 hours still fits an unsigned 64-bit integer, but times 3600000 it does not, so the limit
// has to be enforced before the product can wrap. Mixed separators fail although either one used
// throughout would pass. Each format is also given another's text, so none may be read by mistake.
INSTANTIATE_TEST_SUITE_P(
    Faults, RejectsReport,
    ::testing::Values(
        MalformedCase{"Empty", "", ReportFormat::MinutesSeconds},
        MalformedCase{"EmptyMillis", "", ReportFormat::HoursMillis},
        MalformedCase{"OstraWithoutLastLineEnd", kOstra.substr(0, kOstra.size() - 2),
                      ReportFormat::MinutesSeconds},
        MalformedCase{"OstraLineFeedsOnly", "Time:                    \t00:01:000\n",
                      ReportFormat::MinutesSeconds},
        MalformedCase{"OstraThreeLines", kOstra.substr(37), ReportFormat::MinutesSeconds},
        MalformedCase{"OstraUnpadded",
                      "Time:\t00:01:000\r\nConstruction:\t00:00:500\r\nDestruction:\t00:00:100\r\n"
                      "Find:\t00:00:200\r\n",
                      ReportFormat::MinutesSeconds},
        MalformedCase{"OstraLinesSwapped", std::string(kOstra).replace(37, 13, "Destruction: "),
                      ReportFormat::MinutesSeconds},
        MalformedCase{"OstraMinutesOutOfRange",
                      ostraReport("60:00:000", "00:00:500", "00:00:100", "00:00:200"),
                      ReportFormat::MinutesSeconds},
        MalformedCase{"OstraShortMillis", ostraReport("00:01:00", "00:00:500", "00:00:100", "00:00:200"),
                      ReportFormat::MinutesSeconds},
        MalformedCase{"OstraMixedSeparators", ostraReport("00:01.000", "00:00:500", "00:00:100", "00:00:200"),
                      ReportFormat::MinutesSeconds},
        MalformedCase{"OstraGivenMillis", kMillis, ReportFormat::MinutesSeconds},
        MalformedCase{"MillisGivenOstra", kOstra, ReportFormat::HoursMillis},
        MalformedCase{"MillisTrailingLineFeed", kMillis + "\n", ReportFormat::HoursMillis},
        MalformedCase{"MillisOneTabOnTime", "Time:\t" + kMillis.substr(7), ReportFormat::HoursMillis},
        MalformedCase{"MillisOneDigitHour",
                      millisReport("0:00:01.000", "00:00:00.500", "00:00:00.100", "00:00:00.200"),
                      ReportFormat::HoursMillis},
        MalformedCase{"MillisSecondsOutOfRange",
                      millisReport("00:00:61.000", "00:00:00.500", "00:00:00.100", "00:00:00.200"),
                      ReportFormat::HoursMillis},
        MalformedCase{"MillisOneMillisecondBeyondTheCount",
                      millisReport("2562047788015:12:55.808", "00:00:00.500", "00:00:00.100", "00:00:00.200"),
                      ReportFormat::HoursMillis},
        MalformedCase{
            "MillisFifteenHourDigits",
            millisReport("999999999999999:00:00.000", "00:00:00.500", "00:00:00.100", "00:00:00.200"),
            ReportFormat::HoursMillis},
        MalformedCase{
            "MillisTwentyHourDigits",
            millisReport("10000000000000000000:00:00.000", "00:00:00.500", "00:00:00.100", "00:00:00.200"),
            ReportFormat::HoursMillis},
        MalformedCase{"MillisTrailingGarbage",
                      millisReport("00:00:01.000x", "00:00:00.500", "00:00:00.100", "00:00:00.200"),
                      ReportFormat::HoursMillis},
        MalformedCase{"PlainEmpty", "", ReportFormat::Plain},
        MalformedCase{"PlainOtherOrder", "Find: 693 ms\nConstruction: 171 ms\n" + kPlain.substr(34),
                      ReportFormat::Plain},
        MalformedCase{"PlainPointWithoutFraction", "Construction: 1. ms\n" + kPlain.substr(21),
                      ReportFormat::Plain},
        MalformedCase{"PlainFractionWithoutWhole", "Construction: .5 ms\n" + kPlain.substr(21),
                      ReportFormat::Plain},
        MalformedCase{"PlainBeyondTheNanosecond", "Construction: 1.0000001 ms\n" + kPlain.substr(21),
                      ReportFormat::Plain},
        MalformedCase{"PlainTwoPoints", "Construction: 1.5.5 ms\n" + kPlain.substr(21), ReportFormat::Plain},
        MalformedCase{"PlainDecimalComma", "Construction: 1,5 ms\n" + kPlain.substr(21), ReportFormat::Plain},
        MalformedCase{"PlainExponent", "Construction: 1e3 ms\n" + kPlain.substr(21), ReportFormat::Plain},
        MalformedCase{"PlainSign", "Construction: -1.5 ms\n" + kPlain.substr(21), ReportFormat::Plain},
        MalformedCase{"PlainTwoBlanks", "Construction:  171 ms\n" + kPlain.substr(21), ReportFormat::Plain},
        MalformedCase{"PlainLowercase", "construction: 171 ms\n" + kPlain.substr(21), ReportFormat::Plain},
        MalformedCase{"PlainSixteenDigits", "Construction: 1234567890123456 ms\n" + kPlain.substr(21),
                      ReportFormat::Plain},
        MalformedCase{"PlainNoDigits", "Construction:  ms\n" + kPlain.substr(21), ReportFormat::Plain},
        MalformedCase{"PlainThreeLines", kPlain.substr(21), ReportFormat::Plain},
        MalformedCase{"PlainTwoFinalLineEnds", kPlain + "\n", ReportFormat::Plain},
        MalformedCase{"PlainGivenOstra", kOstra, ReportFormat::Plain}),
    [](const auto& test) { return test.param.name; });

struct SumsCase {
  const char* name;
  std::string text;
  ReportFormat format;
  std::string cause;  // empty: the times add up
};

void PrintTo(const SumsCase& c, std::ostream* out) {
  *out << c.name;
}

class ChecksTheSums : public ::testing::TestWithParam<SumsCase> {};

TEST_P(ChecksTheSums, TheTotalCoversThePhases) {
  const auto parsed = parseTimingReport(GetParam().text, GetParam().format);
  ASSERT_TRUE(std::holds_alternative<TimingReport>(parsed)) << std::get<TimingReportError>(parsed).cause;
  // The format is passed along with the report because the check depends on it: a MinutesSeconds
  // total may have wrapped, which the numbers alone don't tell.
  const auto fault = sumsFault(std::get<TimingReport>(parsed), GetParam().format);
  if (GetParam().cause.empty()) {
    // The dereference runs only if the expectation fails, when there is a fault to print.
    EXPECT_FALSE(fault) << *fault;
  } else {
    ASSERT_TRUE(fault);
    // Matched in full, so rewording the message means updating this table.
    EXPECT_EQ(*fault, GetParam().cause);
  }
}

// Arguments follow the order of the Plain lines, total last, unlike the other two report builders,
// which take the total first. The unit is added here, so pass bare numbers such as "10.1".
std::string plainReport(const char* construction, const char* find, const char* destruction,
                        const char* total) {
  return std::string("Construction: ") + construction + " ms\nFind: " + find +
         " ms\nDestruction: " + destruction + " ms\nTotal: " + total + " ms\n";
}

// The allowance is three steps. With whole milliseconds, phases of 80 accept a total of 77, short
// by 3, and refuse 76. In tenths, phases of 60.3 accept 60, short by 0.3, and refuse 59.9. The
// Plain total of "60" has no fraction, yet the step is 0.1 from the other lines. A total above the
// phases, 83 against 80, is no fault. The Ostra phases add up to 70 minutes against a total of 10
// seconds, and still no fault is reported.
INSTANTIATE_TEST_SUITE_P(
    Reports, ChecksTheSums,
    ::testing::Values(
        SumsCase{"PlainAddingUp", plainReport("20", "40", "20", "83"), ReportFormat::Plain, ""},
        // Each of the four rounded to the millisecond: the phases may add up to 1.5 ms more than they
        // took, the total read 0.5 ms less.
        SumsCase{"PlainWithinItsRounding", plainReport("20", "40", "20", "77"), ReportFormat::Plain, ""},
        SumsCase{"PlainBelowItsRounding", plainReport("20", "40", "20", "76"), ReportFormat::Plain,
                 "its Total of 76 ms is below the sum of its phases, 80 ms (Construction 20 ms, Find 40 ms, "
                 "Destruction 20 ms), by more than the 3 ms its rounding allows"},
        SumsCase{"PlainTotalOfOneMillisecond", plainReport("20", "40", "20", "1"), ReportFormat::Plain,
                 "its Total of 1 ms is below the sum of its phases, 80 ms (Construction 20 ms, Find 40 ms, "
                 "Destruction 20 ms), by more than the 3 ms its rounding allows"},
        // The finest line's step is the report's: a tenth here.
        SumsCase{"PlainInTenthsWithinItsRounding", plainReport("10.1", "40.1", "10.1", "60"),
                 ReportFormat::Plain, ""},
        SumsCase{
            "PlainInTenthsBelowItsRounding", plainReport("10.1", "40.1", "10.1", "59.9"), ReportFormat::Plain,
            "its Total of 59.9 ms is below the sum of its phases, 60.3 ms (Construction 10.1 ms, Find 40.1 "
            "ms, Destruction 10.1 ms), by more than the 0.3 ms its rounding allows"},
        // An Ostra total of an hour and more reads as its minutes within the hour: below its phases.
        SumsCase{"OstraWrappedAtTheHour", ostraReport("00:10:000", "59:00:000", "02:00:000", "09:00:000"),
                 ReportFormat::MinutesSeconds, ""}),
    [](const auto& test) { return test.param.name; });

}  // namespace
}  // namespace suite
