/*
 * Parses protocol text line by line and picks values from the result. An empty line counts as a
 * line and makes the parse throw.
 */
#include "tests/support/protocol_lines.h"

#include <sstream>
#include <utility>

namespace support {

std::vector<nlohmann::json> ParseLines(const std::string& text) {
  std::vector<nlohmann::json> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) {
    lines.push_back(nlohmann::json::parse(line));
  }
  return lines;
}

std::vector<nlohmann::json> LinesWith(std::vector<nlohmann::json> lines, const char* key,
                                      const std::string& value) {
  std::vector<nlohmann::json> found;
  for (nlohmann::json& line : lines) {
    // A line without the key reads as "", so it matches only an empty `value`; a key holding
    // something other than a string throws.
    if (line.value(key, "") == value) {
      found.push_back(std::move(line));
    }
  }
  return found;
}

std::vector<std::string> ReadLines(const nlohmann::json& reply) {
  return reply.at("lines").get<std::vector<std::string>>();
}

}  // namespace support
