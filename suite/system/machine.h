// What a bench result depends on besides the editions: the machine it ran on and the runner's build.
#pragma once

#include <array>
#include <chrono>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "suite/system/processor_times.h"

namespace suite {

struct MachineContext {
  std::string date;  // local time, ISO 8601 with offset
  std::string hostName;
  std::string cpuModel;
  unsigned logicalCpus = 0;
  double cpuMhz = 0;            // as /proc/cpuinfo reports the first processor; 0 when unknown
  std::string scalingGovernor;  // empty when the kernel offers no frequency scaling
  std::array<double, 3> loadAverage{};
  std::string kernel;           // uname: system, release, machine
  std::string operatingSystem;  // PRETTY_NAME of os-release
  std::string vantrelVersion;
  std::string compiler;
  std::string buildType;
  bool sanitized = false;
  std::string ldPreload;  // LD_PRELOAD, which the twins inherit: a preloaded allocator, say
  // What looked wrong with the machine before or during the bench, one sentence each.
  std::vector<std::string> warnings;
};

MachineContext machineContext();

// The window over which a command samples how busy the processors are before its first run
// (busyOver(kBusyWindow)), and the bench again after its last. That is what the load warnings judge by: the
// load average is a one-minute mean, and still counts a build that ended a second before the bench.
inline constexpr std::chrono::milliseconds kBusyWindow{500};

// `local` in ISO 8601 with its offset from UTC, "2026-03-29T02:30:00+02:00"; an offset with seconds (some
// historic zones have one) keeps them, "-14:59:59".
std::string isoDate(const std::tm& local);

// What makes timings on this machine less trustworthy: a CPU governor other than "performance", more than
// half of the processors at work (by `busy`, sampled just before; by the load average without it).
std::vector<std::string> machineWarnings(const MachineContext& context,
                                         const std::optional<BusyProcessors>& busy = std::nullopt);

// What changed between `before` and `after` the bench that could change its timings: the governor, the
// clock, and the processors' load rising past half of them (by the busy samples before and after where
// both were taken; by the load average without them).
std::vector<std::string> changeWarnings(const MachineContext& before, const MachineContext& after,
                                        const std::optional<BusyProcessors>& busyBefore = std::nullopt,
                                        const std::optional<BusyProcessors>& busyAfter = std::nullopt);

}  // namespace suite
