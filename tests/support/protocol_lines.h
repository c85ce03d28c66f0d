// The protocol lines a headless display writes (see display/headless/headless_display.h), read back.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace support {

// One JSON value per line of `text`; throws nlohmann::json::parse_error on a line that is not JSON.
std::vector<nlohmann::json> ParseLines(const std::string& text);

// The lines whose `key` holds `value`.
std::vector<nlohmann::json> LinesWith(std::vector<nlohmann::json> lines, const char* key,
                                      const std::string& value);

// The lines of a "read" reply.
std::vector<std::string> ReadLines(const nlohmann::json& reply);

}  // namespace support
