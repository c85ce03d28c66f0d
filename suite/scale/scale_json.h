// The scaling figures as JSON.
#pragma once

#include <nlohmann/json.hpp>

#include "suite/scale/scale.h"
#include "suite/system/machine.h"

namespace suite {

// The figures of every edition, phase and budget, with the machine and build they came from.
nlohmann::json scaleJson(const ScaleResult& result, const MachineContext& context);

}  // namespace suite
