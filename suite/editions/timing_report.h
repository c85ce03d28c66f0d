// Reading an edition's benchmark report: the total and the three phase sums.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "suite/editions/editions.h"

namespace suite {

// The total and the three phase sums of one bench press, each a T.
template <class T>
struct PhaseSums {
  T total{};
  T construction{};
  T destruction{};
  T find{};

  friend bool operator==(const PhaseSums&, const PhaseSums&) = default;
};

// Whole milliseconds, as the edition reported them (each rounded to the nearest where it wrote a fraction).
using PhaseTimes = PhaseSums<std::uint64_t>;
// Milliseconds with their fractions.
using PhaseMillis = PhaseSums<double>;

// A report as read: its times in whole milliseconds and as written, and the step they were written in.
struct TimingReport {
  PhaseTimes millis;
  PhaseMillis exact;
  // 1 for whole milliseconds; 0.1, 0.01 ... down to 0.000001 for the finest fraction the plain format's
  // lines wrote.
  double stepMillis = 1;
};

struct TimingReportError {
  std::string cause;
};

// Why the times of `report`, read in `format`, cannot be one press's: in the plain format, a total below
// the sum of the three phases it covers by more than the report's rounding (its step for each phase).
// None when they can. The other formats are read off clocks whose own arithmetic keeps them in step.
std::optional<std::string> sumsFault(const TimingReport& report, ReportFormat format);

// Parses `text` written in `format`. The Ostra format carries no hours: a span of an hour or more is read
// as its minutes within the hour, and only the runner's own wall time shows the whole span.
std::variant<TimingReport, TimingReportError> parseTimingReport(std::string_view text, ReportFormat format);

}  // namespace suite
