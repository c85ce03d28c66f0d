// The machine and the build a result came from, as every JSON export of the runner writes them.
#pragma once

#include <nlohmann/json.hpp>

#include "suite/export/json_fields.h"
#include "suite/system/machine.h"

namespace suite {

// The fields of each, for a fields::Writer (Context: const MachineContext), a fields::Reader or the
// history's columns.
template <class Io, class Context>
void machineFields(Io& io, Context& context) {
  io.field("host_name", context.hostName);
  io.field("cpu_model", context.cpuModel);
  io.field("logical_cpus", context.logicalCpus);
  io.field("cpu_mhz", context.cpuMhz);
  io.field("scaling_governor", context.scalingGovernor);
  io.field("load_average", context.loadAverage, fields::Range{},
           fields::column("load_average_1", "load_average_5", "load_average_15"));
  io.field("kernel", context.kernel);
  io.field("operating_system", context.operatingSystem);
}

template <class Io, class Context>
void buildFields(Io& io, Context& context) {
  io.field("vantrel_version", context.vantrelVersion);
  io.field("compiler", context.compiler);
  io.field("build_type", context.buildType);
  io.field("sanitized", context.sanitized);
  io.field("ld_preload", context.ldPreload);
}

nlohmann::json machineJson(const MachineContext& context);
nlohmann::json buildJson(const MachineContext& context);

}  // namespace suite
