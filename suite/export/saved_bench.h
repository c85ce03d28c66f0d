// A bench read back whole from its JSON export, so that every output can be made again from it as the
// bench made it.
#pragma once

#include <string>
#include <variant>

#include <nlohmann/json.hpp>

#include "suite/run/bench.h"
#include "suite/system/machine.h"

namespace suite {

struct SavedBench {
  BenchResult result;
  MachineContext context;
};

// Reads what `vantrel bench --export-json` wrote; on failure, the cause, naming `name`.
std::variant<SavedBench, std::string> readSavedBench(const nlohmann::json& exported, const std::string& name);
std::variant<SavedBench, std::string> readSavedBenchFile(const std::string& path);

}  // namespace suite
