#include "components/clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "foundation/clock_trace.h"

// The program's calls of clock_gettime, wrapped at the link (core_tests.cmake): while a test notes them,
// each clock asked and the time it gave.
struct ClockCall {
  clockid_t clock;
  std::int64_t ns;
};
std::vector<ClockCall>* notedClockCalls = nullptr;

extern "C" int __real_clock_gettime(clockid_t clock, timespec* time);

extern "C" int __wrap_clock_gettime(clockid_t clock, timespec* time) {
  const int result = __real_clock_gettime(clock, time);
  if (notedClockCalls != nullptr) {
    notedClockCalls->push_back({clock, static_cast<std::int64_t>(time->tv_sec) * 1000000000 + time->tv_nsec});
  }
  return result;
}

namespace {

constexpr double kSecond = 1.0 / 86400.0;
// 1970-01-01 as a day count from 1899-12-30.
constexpr double kUnixEpochDay = 25569;

// Sets TZ for the test's duration.
class TimeZone {
 public:
  explicit TimeZone(const char* zone) {
    // Copied before setenv, which may invalidate the pointer that getenv returned.
    if (const char* old = std::getenv("TZ")) {
      saved_ = old;
    }
    setenv("TZ", zone, 1);
    tzset();
  }
  ~TimeZone() {
    if (saved_) {
      setenv("TZ", saved_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    // The C library keeps the zone it last read, so a change of TZ needs tzset to take effect.
    tzset();
  }
  TimeZone(const TimeZone&) = delete;
  TimeZone& operator=(const TimeZone&) = delete;

 private:
  std::optional<std::string> saved_;
};

TEST(ClockTest, NowIsTheLocalDateAndTime) {
  struct Case {
    const char* zone;
    double offset_hours;  // local time minus universal time
  };
  // TZ counts hours west of Greenwich, the reverse of the offset: "XYZ-3" is three hours ahead,
  // "XYZ+5:30" five and a half behind.
  const Case cases[] = {{"UTC0", 0}, {"XYZ-3", 3}, {"XYZ+5:30", -5.5}, {"XYZ-14", 14}};
  for (const Case& c : cases) {
    const TimeZone zone(c.zone);
    const double before = static_cast<double>(std::time(nullptr));
    const TDateTime now = Now();
    const double after = static_cast<double>(std::time(nullptr));
    const double offset = c.offset_hours / 24;
    EXPECT_GE(now, kUnixEpochDay + before / 86400 + offset - kSecond) << c.zone;
    // std::time drops the fraction of a second, so the true time may lie almost a second after its
    // result.
    EXPECT_LE(now, kUnixEpochDay + (after + 1) / 86400 + offset + kSecond) << c.zone;
  }
}

TEST(ClockTest, NowCountsWholeMilliseconds) {
  const double milliseconds = Now() * 86400000.0;
  // A day count near 46000 is stored to within about 0.001 ms, so 0.01 allows for rounding but not
  // for a fraction of a millisecond.
  EXPECT_NEAR(milliseconds, std::round(milliseconds), 0.01);
}

// While a trace is on, each reading of the clock is also traced, at the same moment; the clock's value
// is the same either way.
TEST(ClockTest, EachReadingIsTracedWhileATraceIsOn) {
  const auto monotonic = [] {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
  };
  foundation::StartClockTrace();
  const std::int64_t before = monotonic();
  const TDateTime traced = Now();
  const std::int64_t after = monotonic();
  foundation::StopClockTrace();
  const TDateTime untraced = Now();
  const foundation::ClockTrace trace = foundation::RecordedClockTrace();
  ASSERT_EQ(trace.readings.size(), 1u);
  EXPECT_GE(trace.readings[0].ns, before);
  EXPECT_LE(trace.readings[0].doneNs, after);
  EXPECT_NEAR(traced * 86400000.0, std::round(traced * 86400000.0), 0.01);
  EXPECT_GE(untraced, traced);
  EXPECT_LT((untraced - traced) * 86400, 1.0);
}

// The trace's monotonic time is read before the calendar, which the trace's counters then follow: the
// instant the clock gives lies within its traced reading, however long the reading is held up.
TEST(ClockTest, TheCalendarIsReadWithinItsTracedReading) {
  std::vector<ClockCall> calls;
  foundation::StartClockTrace();
  notedClockCalls = &calls;
  static_cast<void>(Now());
  notedClockCalls = nullptr;
  foundation::StopClockTrace();
  const foundation::ClockTrace trace = foundation::RecordedClockTrace();
  ASSERT_EQ(trace.readings.size(), 1u);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].clock, CLOCK_MONOTONIC);
  EXPECT_EQ(calls[1].clock, CLOCK_REALTIME);
  EXPECT_EQ(trace.readings[0].ns, calls[0].ns);

  // Untraced, the clock reads the calendar alone.
  notedClockCalls = &calls;
  static_cast<void>(Now());
  notedClockCalls = nullptr;
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[2].clock, CLOCK_REALTIME);
}

}  // namespace
