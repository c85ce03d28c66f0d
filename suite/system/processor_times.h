// How long each processor has been busy, as the kernel counts it in /proc/stat.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string_view>

namespace suite {

// The busy clock ticks of each processor named in `procStat` (its "cpuN" lines): user, nice, system, irq,
// softirq and steal time; idle and I/O wait are not busy, and guest time is already in user and nice.
std::map<unsigned, std::uint64_t> busyTicks(std::string_view procStat);

// The seconds `cpus` have been busy in all since boot, from this machine's /proc/stat; none when it cannot
// be read or does not name one of them.
std::optional<double> busySeconds(std::span<const unsigned> cpus);

// The length of one of those ticks in seconds: the resolution of busySeconds; 0 when the system does not
// tell.
double busyTickSeconds();

}  // namespace suite
