/*
 * Turns the per-processor counters of /proc/stat into busy seconds. busySeconds reads the file
 * whole, lets busyTicks parse it into ticks by processor number, adds up those of the processors
 * asked for and scales the sum by the tick length. The counters only accumulate, so the load over
 * an interval is the difference of two readings.
 */
#include "suite/system/processor_times.h"

#include <unistd.h>

#include <array>
#include <charconv>
#include <fstream>
#include <sstream>
#include <string>

namespace suite {

std::map<unsigned, std::uint64_t> busyTicks(std::string_view procStat) {
  // The fields after the name, in the kernel's order; only these are busy.
  enum { User, Nice, System, Idle, IoWait, Irq, SoftIrq, Steal, Fields };
  std::map<unsigned, std::uint64_t> ticks;
  while (!procStat.empty()) {
    const auto end = procStat.find('\n');
    std::string_view line = procStat.substr(0, end);
    procStat = end == std::string_view::npos ? std::string_view() : procStat.substr(end + 1);
    // The digit test drops the total line, whose "cpu" is followed by a space; the size test keeps
    // line[3] in range.
    if (!line.starts_with("cpu") || line.size() < 4 || line[3] < '0' || line[3] > '9') {
      continue;
    }
    unsigned cpu = 0;
    const char* at = line.data() + 3;
    const char* const stop = line.data() + line.size();
    auto parsed = std::from_chars(at, stop, cpu);
    if (parsed.ec != std::errc()) {
      continue;
    }
    at = parsed.ptr;
    std::array<std::uint64_t, Fields> fields{};
    std::size_t read = 0;
    for (; read < Fields; ++read) {
      while (at < stop && *at == ' ') {
        ++at;
      }
      parsed = std::from_chars(at, stop, fields[read]);
      if (parsed.ec != std::errc()) {
        break;
      }
      at = parsed.ptr;
    }
    // Kernels before 2.6.11 have no steal field; fewer than idle is not a processor line.
    if (read > Idle) {
      // A steal field that was not read is still 0. For "cpu0 10 1 5 100 7 2 3 4" this gives
      // 10+1+5+2+3+4 = 25.
      ticks[cpu] =
          fields[User] + fields[Nice] + fields[System] + fields[Irq] + fields[SoftIrq] + fields[Steal];
    }
  }
  return ticks;
}

std::optional<double> busySeconds(std::span<const unsigned> cpus) {
  std::ifstream in("/proc/stat");
  const double tick = busyTickSeconds();
  if (!in || tick <= 0) {
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  const auto ticks = busyTicks(text.str());
  std::uint64_t busy = 0;
  for (const auto cpu : cpus) {
    const auto found = ticks.find(cpu);
    // One unknown processor voids the whole result, since a partial sum would pass for a complete
    // one.
    if (found == ticks.end()) {
      return std::nullopt;
    }
    busy += found->second;
  }
  return static_cast<double>(busy) * tick;
}

double busyTickSeconds() {
  const long perSecond = sysconf(_SC_CLK_TCK);
  return perSecond > 0 ? 1.0 / static_cast<double>(perSecond) : 0;
}

}  // namespace suite
