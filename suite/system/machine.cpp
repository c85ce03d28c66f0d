/*
 * Takes a snapshot of the machine a bench runs on and turns it into warnings about conditions that
 * could disturb the timings. machineContext gathers the facts, mostly from /proc, /sys and system
 * calls; a text source that cannot be read gives an empty string, and the warnings treat an empty
 * governor or a clock of 0 as unknown. machineWarnings judges one snapshot, while changeWarnings
 * compares two. Both prefer measured busy processors to the load average and use the same
 * threshold for high load.
 */
#include "suite/system/machine.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string_view>
#include <thread>

#include "suite/util/build_info.h"
#include "suite/util/number_text.h"

namespace suite {

namespace {

// A load average above this share of the processors leaves the twins waiting for one now and then.
constexpr double kHighLoadShare = 0.5;
// A clock that moved by more than this share moved more than its own jitter.
constexpr double kClockChangeShare = 0.2;

// The value after "key" and a colon in a "key : value" file such as /proc/cpuinfo.
std::string firstField(const char* path, std::string_view key) {
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    // The key is matched as a prefix, and the first matching line with a colon wins, so
    // /proc/cpuinfo yields the value of the first processor listed.
    if (!line.starts_with(key)) {
      continue;
    }
    const auto colon = line.find(':');
    if (colon == std::string::npos) {
      continue;
    }
    const auto start = line.find_first_not_of(" \t", colon + 1);
    return start == std::string::npos ? std::string() : line.substr(start);
  }
  return {};
}

// Empty when the file cannot be opened, as where the system offers no frequency scaling.
std::string firstLine(const char* path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

std::string osRelease() {
  std::ifstream in("/etc/os-release");
  std::string line;
  constexpr std::string_view kKey = "PRETTY_NAME=";
  while (std::getline(in, line)) {
    if (line.starts_with(kKey)) {
      auto value = line.substr(kKey.size());
      // The size check keeps a lone quote from counting as both the opening and the closing one.
      if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        value = value.substr(1, value.size() - 2);
      }
      return value;
    }
  }
  return {};
}

// "9.2 of 15 processors were at work in the 0.5 s".
std::string busyText(const BusyProcessors& busy) {
  return fixed(busy.processors, 1) + " of " + std::to_string(busy.of) + " processors were at work in the " +
         fixed(busy.seconds, 1) + " s";
}

}  // namespace

// Needs `local` with its tm_gmtoff filled in, as localtime_r does. An offset of 19800 seconds
// gives "+05:30", and -12600 gives "-03:30".
std::string isoDate(const std::tm& local) {
  char text[64];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  const long offset = local.tm_gmtoff;
  // The sign is printed on its own: for -1800 the hours divide to 0, which would lose the minus of
  // "-00:30".
  const long seconds = offset < 0 ? -offset : offset;
  char zone[32];
  std::snprintf(zone, sizeof zone, "%c%02ld:%02ld", offset < 0 ? '-' : '+', seconds / 3600,
                seconds / 60 % 60);
  std::string out = std::string(text) + zone;
  // Seconds are added only for an offset that is not a whole number of minutes: 1172 gives
  // "+00:19:32".
  if (seconds % 60 != 0) {
    std::snprintf(zone, sizeof zone, ":%02ld", seconds % 60);
    out += zone;
  }
  return out;
}

MachineContext machineContext() {
  MachineContext context;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  context.date = isoDate(local);
  char host[256] = {};
  // The last byte is kept back and stays zero, so the name is terminated even if the call cuts it
  // short.
  if (gethostname(host, sizeof host - 1) == 0) {
    context.hostName = host;
  }
  context.cpuModel = firstField("/proc/cpuinfo", "model name");
  // atof turns an empty field into 0, which changeWarnings takes as an unknown clock.
  context.cpuMhz = std::atof(firstField("/proc/cpuinfo", "cpu MHz").c_str());
  context.logicalCpus = std::thread::hardware_concurrency();
  context.scalingGovernor = firstLine("/sys/devices/system/cpu/cpu0/cpufreq/scaling_governor");
  double load[3] = {};
  // The averages are taken only when all three samples are there.
  if (getloadavg(load, 3) == 3) {
    context.loadAverage = {load[0], load[1], load[2]};
  }
  utsname names{};
  if (uname(&names) == 0) {
    context.kernel = std::string(names.sysname) + " " + names.release + " " + names.machine;
  }
  context.operatingSystem = osRelease();
  context.vantrelVersion = buildInfo().version;
#ifdef __clang__
  context.compiler = "clang " __VERSION__;
#else
  context.compiler = "g++ " __VERSION__;
#endif
  context.buildType = buildInfo().buildType;
  context.sanitized = buildInfo().sanitized;
  if (const char* preload = std::getenv("LD_PRELOAD"); preload != nullptr) {
    context.ldPreload = preload;
  }
  return context;
}

std::vector<std::string> machineWarnings(const MachineContext& context,
                                         const std::optional<BusyProcessors>& busy) {
  std::vector<std::string> warnings;
  if (!context.scalingGovernor.empty() && context.scalingGovernor != "performance") {
    warnings.push_back("the CPU frequency governor is \"" + context.scalingGovernor +
                       "\", not \"performance\": the clock speed may change during the runs");
  }
  const char* const compete = ": other programs compete with the twins for them";
  // A measurement settles the question by itself: when it is low, a high load average gives no
  // warning. With 15 processors the limit is 7.5, so 9.2 at work warns.
  if (busy) {
    if (busy->processors > kHighLoadShare * busy->of) {
      warnings.push_back(busyText(*busy) + " before the first run (/proc/stat; the load average is " +
                         fixed(context.loadAverage[0], 2) + ")" + compete);
    }
    return warnings;
  }
  // hardware_concurrency may return 0 when the number is not known; counting one processor then
  // keeps the limit at 0.5 instead of 0.
  const double cpus = context.logicalCpus > 0 ? context.logicalCpus : 1;
  if (context.loadAverage[0] > kHighLoadShare * cpus) {
    warnings.push_back("the load average is " + fixed(context.loadAverage[0], 2) + " on " +
                       std::to_string(context.logicalCpus) + " processors" + compete);
  }
  return warnings;
}

std::vector<std::string> changeWarnings(const MachineContext& before, const MachineContext& after,
                                        const std::optional<BusyProcessors>& busyBefore,
                                        const std::optional<BusyProcessors>& busyAfter) {
  std::vector<std::string> warnings;
  if (before.scalingGovernor != after.scalingGovernor) {
    warnings.push_back("the CPU frequency governor changed during the bench, from \"" +
                       before.scalingGovernor + "\" to \"" + after.scalingGovernor + "\"");
  }
  // Needs both clocks known. From 3000 MHz the allowance is 600 either way, so 3500 passes and
  // 2300 warns.
  if (before.cpuMhz > 0 && after.cpuMhz > 0 &&
      std::abs(after.cpuMhz - before.cpuMhz) > kClockChangeShare * before.cpuMhz) {
    warnings.push_back("the first processor's clock changed during the bench, from " +
                       fixed(before.cpuMhz, 0) + " to " + fixed(after.cpuMhz, 0) + " MHz");
  }
  if (busyBefore && busyAfter) {
    const auto high = [](const BusyProcessors& busy) { return busy.processors > kHighLoadShare * busy.of; };
    // Only a rise across the limit is told here; processors already busy before the first run are
    // for machineWarnings to report.
    if (!high(*busyBefore) && high(*busyAfter)) {
      warnings.push_back("the processors grew busy during the bench: " + fixed(busyBefore->processors, 1) +
                         " of " + std::to_string(busyBefore->of) + " were at work in the " +
                         fixed(busyBefore->seconds, 1) + " s before the first run, " +
                         fixed(busyAfter->processors, 1) + " in the " + fixed(busyAfter->seconds, 1) +
                         " s after the last (/proc/stat)");
    }
    return warnings;
  }
  // Reached unless both measurements exist. The later processor count sets the limit for both
  // averages: with 8 processors it is 4, so a rise from 3.2 to 4.6 warns, while one from 4.5 to 7
  // does not.
  const double cpus = after.logicalCpus > 0 ? after.logicalCpus : 1;
  if (before.loadAverage[0] <= kHighLoadShare * cpus && after.loadAverage[0] > kHighLoadShare * cpus) {
    warnings.push_back("the load average rose during the bench, from " + fixed(before.loadAverage[0], 2) +
                       " to " + fixed(after.loadAverage[0], 2) + " on " + std::to_string(after.logicalCpus) +
                       " processors");
  }
  return warnings;
}

}  // namespace suite
