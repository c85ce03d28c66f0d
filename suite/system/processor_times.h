// How long each processor has been busy, as the kernel counts it in /proc/stat.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string_view>

namespace suite {

// The busy clock ticks of each processor named in `procStat` (its "cpuN" lines): user, nice, system, irq,
// softirq and steal time; idle and I/O wait are not busy, and guest time is already in user and nice.
std::map<unsigned, std::uint64_t> busyTicks(std::string_view procStat);

// The clock ticks of every processor line of a /proc/stat added up: the busy ones, as busyTicks counts
// them, and all of them, idle and I/O wait included.
struct ProcessorTicks {
  std::uint64_t busy = 0;
  std::uint64_t all = 0;
  unsigned processors = 0;
};
ProcessorTicks processorTicks(std::string_view procStat);

// How busy the processors were over a window: on average `processors` of `of` were at work, over
// `seconds`.
struct BusyProcessors {
  double processors = 0;
  unsigned of = 0;
  double seconds = 0;
};

// Between two readings of the same processors; none when the clock did not move between them or they
// name different processors.
std::optional<BusyProcessors> busyBetween(const ProcessorTicks& before, const ProcessorTicks& after,
                                          double tickSeconds);

// This machine's processors over the next `window`, which the call waits for; none when /proc/stat cannot
// be read. The load average cannot tell this: a one-minute mean still holds the build that ended a second
// ago.
std::optional<BusyProcessors> busyOver(std::chrono::milliseconds window);

// The seconds `cpus` have been busy in all since boot, from this machine's /proc/stat; none when it cannot
// be read or does not name one of them.
std::optional<double> busySeconds(std::span<const unsigned> cpus);

// The length of one of those ticks in seconds: the resolution of busySeconds; 0 when the system does not
// tell.
double busyTickSeconds();

}  // namespace suite
