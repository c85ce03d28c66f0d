// Reading an edition's benchmark report: the total and the three phase sums.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "suite/editions/editions.h"

namespace suite {

// Milliseconds, as the edition reported them.
struct PhaseTimes {
  std::uint64_t total = 0;
  std::uint64_t construction = 0;
  std::uint64_t destruction = 0;
  std::uint64_t find = 0;

  friend bool operator==(const PhaseTimes&, const PhaseTimes&) = default;
};

struct TimingReportError {
  std::string cause;
};

// Parses `text` written in `format`. The Ostra format carries no hours: a span of an hour or more is read
// as its minutes within the hour, and only the runner's own wall time shows the whole span.
std::variant<PhaseTimes, TimingReportError> parseTimingReport(std::string_view text, ReportFormat format);

}  // namespace suite
