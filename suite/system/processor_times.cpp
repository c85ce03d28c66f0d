/*
 * Turns the tick counters of /proc/stat into the number of processors at work over a window, and
 * into the busy seconds of chosen processors. Both go through one line parser that takes only
 * numbered processors. The counters are running totals, so a load needs two samples: busyOver
 * takes them around a sleep and busyBetween works on their difference. Text that cannot be read
 * comes through as empty and ends as no result.
 */
#include "suite/system/processor_times.h"

#include <unistd.h>

#include <array>
#include <charconv>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace suite {

namespace {

// The fields after a processor's name, in the kernel's order.
enum { User, Nice, System, Idle, IoWait, Irq, SoftIrq, Steal, Fields };
using ProcessorFields = std::array<std::uint64_t, Fields>;

// Idle and IoWait are left out, as the processor does no work in either. Guest time, which newer
// kernels list after steal, is already within user and nice.
std::uint64_t busyOf(const ProcessorFields& fields) {
  return fields[User] + fields[Nice] + fields[System] + fields[Irq] + fields[SoftIrq] + fields[Steal];
}

// Calls `take(cpu, fields)` for each processor line of `procStat`; fields a line lacks are 0.
template <class Take>
void eachProcessor(std::string_view procStat, const Take& take) {
  while (!procStat.empty()) {
    const auto end = procStat.find('\n');
    std::string_view line = procStat.substr(0, end);
    procStat = end == std::string_view::npos ? std::string_view() : procStat.substr(end + 1);
    // The summary line has a blank where a digit must follow "cpu"; taking it too would count
    // every tick twice.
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
    ProcessorFields fields{};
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
      take(cpu, fields);
    }
  }
}

std::string procStatText() {
  std::ifstream in("/proc/stat");
  if (!in) {
    return {};
  }
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

std::map<unsigned, std::uint64_t> busyTicks(std::string_view procStat) {
  std::map<unsigned, std::uint64_t> ticks;
  eachProcessor(procStat, [&](unsigned cpu, const ProcessorFields& fields) { ticks[cpu] = busyOf(fields); });
  return ticks;
}

ProcessorTicks processorTicks(std::string_view procStat) {
  ProcessorTicks ticks;
  eachProcessor(procStat, [&](unsigned, const ProcessorFields& fields) {
    ticks.busy += busyOf(fields);
    ticks.all += busyOf(fields) + fields[Idle] + fields[IoWait];
    ++ticks.processors;
  });
  return ticks;
}

std::optional<BusyProcessors> busyBetween(const ProcessorTicks& before, const ProcessorTicks& after,
                                          double tickSeconds) {
  // A processor going on or off line between the samples makes the sums incomparable, and an
  // unchanged total would divide by zero.
  if (before.processors == 0 || before.processors != after.processors || after.all <= before.all ||
      after.busy < before.busy) {
    return std::nullopt;
  }
  const double all = static_cast<double>(after.all - before.all);
  const double share = static_cast<double>(after.busy - before.busy) / all;
  // With 8 processors, 400 more ticks in all and 100 of them busy, the share is 0.25, so 2
  // processors were at work; 400 / 8 = 50 ticks of 0.01 s make a window of 0.5 s.
  return BusyProcessors{share * after.processors, after.processors, all / after.processors * tickSeconds};
}

std::optional<BusyProcessors> busyOver(std::chrono::milliseconds window) {
  const double tick = busyTickSeconds();
  const auto before = processorTicks(procStatText());
  if (before.processors == 0 || tick <= 0) {
    return std::nullopt;
  }
  std::this_thread::sleep_for(window);
  return busyBetween(before, processorTicks(procStatText()), tick);
}

std::optional<double> busySeconds(std::span<const unsigned> cpus) {
  const std::string text = procStatText();
  const double tick = busyTickSeconds();
  if (text.empty() || tick <= 0) {
    return std::nullopt;
  }
  const auto ticks = busyTicks(text);
  std::uint64_t busy = 0;
  for (const auto cpu : cpus) {
    const auto found = ticks.find(cpu);
    // One processor without a line voids the whole sum, which would otherwise come out too small
    // unnoticed.
    if (found == ticks.end()) {
      return std::nullopt;
    }
    busy += found->second;
  }
  return static_cast<double>(busy) * tick;
}

double busyTickSeconds() {
  // 100 ticks a second give 0.01; sysconf reports failure as -1, which becomes the 0 that callers
  // test for.
  const long perSecond = sysconf(_SC_CLK_TCK);
  return perSecond > 0 ? 1.0 / static_cast<double>(perSecond) : 0;
}

}  // namespace suite
