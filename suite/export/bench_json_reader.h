// Reading a bench back from its JSON export, for a comparison.
#pragma once

#include <iosfwd>
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

#include "suite/analysis/comparison.h"

namespace suite {

// Reads what `vantrel bench --export-json` wrote; on failure, the cause.
std::variant<ExportedBench, std::string> readExportedBench(const nlohmann::json& exported, std::string name);
// The same from a stream (standard input, for "-"), read as `name`.
std::variant<ExportedBench, std::string> readBenchStream(std::istream& in, const std::string& name);
// The same from a file; one that cannot be opened gives the system's reason.
std::variant<ExportedBench, std::string> readBenchFile(const std::string& path);

}  // namespace suite
