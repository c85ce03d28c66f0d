/*
 * Checks TimeToStr, which writes a time given in days according to the globals LongTimeFormat and
 * TimeSeparator. The fixture saves and restores both, so a case may set them freely and the test
 * of their starting values does not depend on order. Most checks are table rows of format,
 * separator, time and expected text, run by one parameterised test and grouped by the rule they
 * show.
 */
#include "components/time_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

#include "components/exceptions.h"

namespace {

// A day has 86400000 milliseconds, and times are counted in days.
constexpr double kMillisecond = 1.0 / 86400000.0;

// A span in days from its parts.
constexpr double Span(double hours, double minutes, double seconds, double milliseconds) {
  // Span(1, 2, 3, 4) is 62 minutes, then 3723 seconds, then 3723004 milliseconds, scaled to days
  // at the end. Adding up in whole milliseconds leaves rounding to the last multiplication.
  return (((hours * 60 + minutes) * 60 + seconds) * 1000 + milliseconds) * kMillisecond;
}

class TimeTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_format_ = LongTimeFormat;
    saved_separator_ = TimeSeparator;
  }
  void TearDown() override {
    LongTimeFormat = saved_format_;
    TimeSeparator = saved_separator_;
  }

 private:
  String saved_format_;
  String saved_separator_;
};

TEST_F(TimeTextTest, StartsWithHoursMinutesSecondsAndAColon) {
  EXPECT_EQ(LongTimeFormat.View(), "hh:nn:ss");
  EXPECT_EQ(TimeSeparator.View(), ":");
  EXPECT_EQ(TimeToStr(Span(13, 4, 5, 0)).View(), "13:04:05");
}

struct Case {
  const char* format;
  const char* separator;
  double time;
  const char* expected;
};

// Enough digits to tell apart times a fraction of a millisecond from a whole one.
void PrintTo(const Case& c, std::ostream* out) {
  // The call returns the former precision, which is put back below because the stream belongs to
  // the test framework.
  const auto precision = out->precision(12);
  *out << ::testing::PrintToString(c.format) << " with " << ::testing::PrintToString(c.separator) << " at "
       << c.time << " days is " << ::testing::PrintToString(c.expected);
  out->precision(precision);
}

class TimeTextCases : public TimeTextTest, public ::testing::WithParamInterface<Case> {};

TEST_P(TimeTextCases, Writes) {
  const Case& c = GetParam();
  LongTimeFormat = c.format;
  TimeSeparator = c.separator;
  EXPECT_EQ(TimeToStr(c.time).View(), c.expected);
}

// Doubled letters pad with zeros and single ones do not: 4 ms is "004" as zzz and "4" as z. A
// field missing from the format is dropped, not carried into the next: one hour and two minutes
// under nn gives "02". In "hhh" the first two letters make "07" and the third makes "7".
INSTANTIATE_TEST_SUITE_P(Fields, TimeTextCases,
                         ::testing::Values(Case{"hh:nn:ss", ":", 0, "00:00:00"},
                                           Case{"hh:nn:ss", ":", 0.5, "12:00:00"},
                                           Case{"hh:nn:ss", ":", Span(23, 59, 59, 0), "23:59:59"},
                                           Case{"nn:ss:zzz", ":", Span(1, 2, 3, 4), "02:03:004"},
                                           Case{"nn:ss:zzz", ":", Span(0, 0, 0, 0), "00:00:000"},
                                           Case{"nn:ss:zzz", ":", Span(0, 59, 59, 999), "59:59:999"},
                                           Case{"h:n:s.z", ":", Span(1, 2, 3, 4), "1:2:3.4"},
                                           Case{"hh:nn:ss.zzz", ":", Span(21, 12, 30, 250), "21:12:30.250"},
                                           Case{"hhh", ":", Span(7, 0, 0, 0), "077"}));

// The separator stands in for each colon of the format, whatever its length. It is written as it
// is and not read as format, so the h in " h " does not become an hour.
INSTANTIATE_TEST_SUITE_P(Separators, TimeTextCases,
                         ::testing::Values(Case{"nn:ss:zzz", "", Span(1, 2, 3, 4), "0203004"},
                                           Case{"hh:nn:ss", ".", Span(1, 2, 3, 0), "01.02.03"},
                                           Case{"hh:nn", " h ", Span(1, 2, 3, 0), "01 h 02"}));

// Times go to the nearest millisecond before being split into fields, so a carry reaches the
// higher ones: 59 s and 999.6 ms becomes 60000 ms, written "01:00:000" and not "00:59:1000".
INSTANTIATE_TEST_SUITE_P(
    Rounding, TimeTextCases,
    ::testing::Values(Case{"nn:ss:zzz", ":", Span(0, 0, 0, 1.4999), "00:00:001"},
                      Case{"nn:ss:zzz", ":", Span(0, 0, 0, 1.5001), "00:00:002"},
                      Case{"nn:ss:zzz", ":", Span(0, 0, 0, 0.4), "00:00:000"},
                      Case{"nn:ss:zzz", ":", Span(0, 0, 59, 999.6), "01:00:000"},
                      // Ten passes of phase times summed in floating point still land on whole ms.
                      Case{"nn:ss:zzz", ":", 10 * Span(0, 0, 1, 234), "00:12:340"}));

// Whole days fall away and the sign is ignored: -1.25 leaves a quarter of a day, 06:00, where
// counting back from midnight would give 18:00. The last 0.4 ms before midnight rounds up to a
// full day, which must wrap to zero and not show hour 24.
INSTANTIATE_TEST_SUITE_P(ModuloADay, TimeTextCases,
                         ::testing::Values(Case{"hh:nn:ss", ":", 1.25, "06:00:00"},
                                           Case{"hh:nn:ss", ":", 45000.75, "18:00:00"},
                                           Case{"hh:nn:ss", ":", -1.25, "06:00:00"},
                                           Case{"hh:nn:ss", ":", -0.5, "12:00:00"},
                                           Case{"hh:nn:ss:zzz", ":", 1 - 0.4 * kMillisecond, "00:00:00:000"},
                                           Case{"nn:ss:zzz", ":", 3 + Span(1, 2, 3, 4), "02:03:004"}));

// Text between single or double quotes is copied without the quotes, and its letters and colons
// are not fields. A quote left open runs to the end of the format, and characters with no meaning,
// such as brackets, are copied.
INSTANTIATE_TEST_SUITE_P(QuotedAndOtherText, TimeTextCases,
                         ::testing::Values(Case{"hh 'hh:nn' nn", ":", Span(1, 2, 0, 0), "01 hh:nn 02"},
                                           Case{"\"at\" hh", ":", Span(9, 0, 0, 0), "at 09"},
                                           Case{"hh 'open", ":", Span(9, 0, 0, 0), "09 open"},
                                           Case{"[hh]", ":", Span(9, 0, 0, 0), "[09]"},
                                           Case{"", ":", Span(9, 0, 0, 0), ""}));

TEST_F(TimeTextTest, ANumberThatIsNoTimeRaisesEConvertError) {
  // None of these has a fraction of a day to write, so they must be refused before any conversion
  // to an integer, which C++ leaves undefined for them.
  for (const double time : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity()}) {
    EXPECT_THROW(TimeToStr(time), EConvertError);
  }
}

}  // namespace
