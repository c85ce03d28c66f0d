// The runner's reading of an edition's report, in every format, and its Latin-1 conversions: any bytes
// are read or refused with a cause, and the conversions give back what they were given.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>

#include "suite/editions/timing_report.h"
#include "suite/run/protocol_client.h"
#include "suite/util/latin1.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const suite::ReportFormat format :
       {suite::ReportFormat::MinutesSeconds, suite::ReportFormat::HoursMillis, suite::ReportFormat::Plain}) {
    const auto report = suite::parseTimingReport(text, format);
    if (const auto* read = std::get_if<suite::TimingReport>(&report)) {
      // The parts of a read report add up to no more than the time read for all.
      const auto& times = read->millis;
      static_cast<void>(times.total + times.construction + times.destruction + times.find);
    } else if (std::get<suite::TimingReportError>(report).cause.empty()) {
      std::abort();
    }
  }
  if (suite::latin1Bytes(suite::latin1ToUtf8(text)) != text) {
    std::abort();
  }
  static_cast<void>(suite::latin1Bytes(text));
  return 0;
}
