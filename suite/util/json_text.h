// JSON texts from outside read within a nesting depth, and JSON written with every string valid UTF-8.
#pragma once

#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

namespace suite {

// Parses `text`, refusing any value nested deeper than `deepest` arrays and objects before it is built:
// copying, comparing and writing a value recurse once per level, and a file nested a million deep would
// run them off the stack. On failure, the cause: "is not JSON" or "nests deeper than N levels".
std::variant<nlohmann::json, std::string> parseJson(std::string_view text, int deepest);

// `value` as JSON text (indented by `indent`, or on one line for -1), its strings and keys made valid
// UTF-8 first (validUtf8): the writer refuses any other byte.
std::string dumpJson(nlohmann::json value, int indent = -1);

}  // namespace suite
