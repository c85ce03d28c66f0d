// What a bench result depends on besides the editions: the machine it ran on and the runner's build.
#pragma once

#include <array>
#include <string>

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
};

MachineContext machineContext();

}  // namespace suite
