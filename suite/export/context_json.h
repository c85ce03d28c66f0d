// The machine and the build a result came from, as every JSON export of the runner writes them.
#pragma once

#include <nlohmann/json.hpp>

#include "suite/system/machine.h"

namespace suite {

nlohmann::json machineJson(const MachineContext& context);
nlohmann::json buildJson(const MachineContext& context);

}  // namespace suite
