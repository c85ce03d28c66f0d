/*
 * Copies the machine's and the build's fields of a MachineContext into two separate JSON objects.
 * The values are written as they are held, so an empty governor or preload stays an empty text and
 * does not become null.
 */
#include "suite/export/context_json.h"

namespace suite {

nlohmann::json machineJson(const MachineContext& context) {
  return {{"host_name", context.hostName},
          {"cpu_model", context.cpuModel},
          {"logical_cpus", context.logicalCpus},
          {"cpu_mhz", context.cpuMhz},
          {"scaling_governor", context.scalingGovernor},
          {"load_average", context.loadAverage},
          {"kernel", context.kernel},
          {"operating_system", context.operatingSystem}};
}

nlohmann::json buildJson(const MachineContext& context) {
  return {{"vantrel_version", context.vantrelVersion},
          {"compiler", context.compiler},
          {"build_type", context.buildType},
          {"sanitized", context.sanitized},
          {"ld_preload", context.ldPreload}};
}

}  // namespace suite
