#include "suite/util/json_text.h"

#include <utility>

#include "suite/util/latin1.h"

namespace suite {

namespace {

using nlohmann::json;

struct TooDeep {};

bool isValidUtf8(const std::string& text) {
  return validUtf8(text) == text;
}

// Our own values nest a few levels only, so the recursion here is shallow.
void makeValidUtf8(json& value) {
  if (value.is_string()) {
    auto& text = value.get_ref<std::string&>();
    if (!isValidUtf8(text)) {
      text = validUtf8(text);
    }
  } else if (value.is_array()) {
    for (auto& item : value) {
      makeValidUtf8(item);
    }
  } else if (value.is_object()) {
    bool keysValid = true;
    for (auto& [key, item] : value.items()) {
      makeValidUtf8(item);
      keysValid = keysValid && isValidUtf8(key);
    }
    if (!keysValid) {
      json fixed = json::object();
      for (auto& [key, item] : value.items()) {
        fixed[validUtf8(key)] = std::move(item);
      }
      value = std::move(fixed);
    }
  }
}

}  // namespace

std::variant<json, std::string> parseJson(std::string_view text, int deepest) {
  // The depth given is that of the value's container, 0 for the outermost.
  const json::parser_callback_t refuseDeep = [deepest](int depth, json::parse_event_t event, json&) {
    if ((event == json::parse_event_t::object_start || event == json::parse_event_t::array_start) &&
        depth >= deepest) {
      throw TooDeep{};
    }
    return true;
  };
  try {
    // The parser takes a NUL byte for the end of its input; JSON text escapes every NUL it holds.
    if (text.find('\0') != std::string_view::npos) {
      return std::string("is not JSON");
    }
    json value = json::parse(text, refuseDeep, false);
    if (value.is_discarded()) {
      return std::string("is not JSON");
    }
    return value;
  } catch (const TooDeep&) {
    return "nests deeper than " + std::to_string(deepest) + " levels";
  }
}

std::string dumpJson(json value, int indent) {
  makeValidUtf8(value);
  return value.dump(indent);
}

}  // namespace suite
