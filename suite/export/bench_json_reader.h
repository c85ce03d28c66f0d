// Reading a bench back from its JSON export, for a comparison.
#pragma once

#include <string>
#include <variant>

#include <nlohmann/json.hpp>

#include "suite/analysis/comparison.h"

namespace suite {

// Reads what `vantrel bench --export-json` wrote; on failure, the cause.
std::variant<ExportedBench, std::string> readExportedBench(const nlohmann::json& exported, std::string name);
std::variant<ExportedBench, std::string> readBenchFile(const std::string& path);

}  // namespace suite
