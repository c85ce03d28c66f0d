// A headless twin of this build run to its end on a script, as the runner starts it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace support {

struct TwinRun {
  int status = -1;  // 0 for a normal exit with status 0
  std::string output;
  std::vector<nlohmann::json> lines;  // the output's protocol lines
};

// Runs libexec/vantrel/`program` below `buildDir` with `script` on its input; throws
// nlohmann::json::parse_error when the output holds a line that is not JSON.
TwinRun RunTwin(const std::string& buildDir, std::string_view program, const std::string& script);

}  // namespace support
