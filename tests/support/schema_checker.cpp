/*
 * Walks a schema and a value together, collecting faults as text. check starts at the main
 * document, and visit calls itself for references, allOf parts, properties and items, carrying
 * along the name of the document it is in and the path in the value. Faults of the value go to
 * faults_, while trouble with the schema itself fails the running test directly.
 */
#include "tests/support/schema_checker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>

namespace suite::testing {

namespace {

using nlohmann::json;

bool hasType(const json& value, const std::string& type) {
  if (type == "object")
    return value.is_object();
  if (type == "array")
    return value.is_array();
  if (type == "string")
    return value.is_string();
  if (type == "boolean")
    return value.is_boolean();
  if (type == "null")
    return value.is_null();
  // A number written with a fraction is not an integer here: 2 passes as integer and as number,
  // 2.0 only as number.
  if (type == "integer")
    return value.is_number_integer();
  if (type == "number")
    return value.is_number();
  ADD_FAILURE() << "the checker does not know the type " << type;
  return false;
}

}  // namespace

SchemaChecker::SchemaChecker(const std::filesystem::path& file)
    : folder_(file.parent_path()), main_(file.filename().string()) {
  // Loaded at once, so a missing or malformed main schema fails the test on construction, before
  // any value is checked.
  document(main_);
}

std::vector<std::string> SchemaChecker::check(const json& value) {
  // Emptied first, so that one checker can serve several values and each result holds just its own
  // faults.
  faults_.clear();
  visit(document(main_), main_, value, "$");
  return faults_;
}

// Reads a file on first use and keeps it. Callers hold references into documents_ while further
// files are loaded; that works because a std::map leaves its elements in place when others are
// added.
const json& SchemaChecker::document(const std::string& name) {
  auto found = documents_.find(name);
  if (found == documents_.end()) {
    std::ifstream in(folder_ / name);
    EXPECT_TRUE(in) << "no schema " << (folder_ / name);
    // With exceptions turned off, a parse that fails gives a discarded value, which the next check
    // reports.
    found = documents_.emplace(name, json::parse(in, nullptr, false)).first;
    EXPECT_FALSE(found->second.is_discarded()) << name << " is not JSON";
  }
  return found->second;
}

void SchemaChecker::visit(const json& schemaOrReference, const std::string& documentName, const json& value,
                          const std::string& path) {
  if (schemaOrReference.contains("$ref")) {
    const auto reference = schemaOrReference["$ref"].get<std::string>();
    const auto hash = reference.find('#');
    EXPECT_NE(hash, std::string::npos) << reference;
    // "#/$defs/x" has its hash at 0 and stays in the current document.
    // "other.schema.json#/$defs/x" has it at 17, which gives the file name before it and the
    // pointer "/$defs/x" after it. The new name is passed on so that local references inside that
    // file resolve there.
    const std::string name = hash == 0 ? documentName : reference.substr(0, hash);
    visit(document(name).at(json::json_pointer(reference.substr(hash + 1))), name, value, path);
  }
  // Keywords standing beside a $ref are checked as well, since the walk goes on after the
  // reference.
  const json& schema = schemaOrReference;
  for (const auto& key : schema.items()) {
    // $schema, $id, $defs, title and description are accepted without checking anything. A keyword
    // added here needs its own check below, or it would be ignored silently.
    static const std::set<std::string> known{"$schema",     "$id",   "$ref", "$defs",   "title",
                                             "description", "type",  "enum", "minimum", "required",
                                             "properties",  "items", "allOf"};
    EXPECT_TRUE(known.contains(key.key())) << "the checker does not know the keyword " << key.key();
  }
  if (schema.contains("type")) {
    const auto& type = schema["type"];
    bool matches = false;
    // A single type is wrapped in an array, so "string" and ["string", "null"] take the same loop;
    // one match is enough.
    for (const auto& one : type.is_array() ? type : json::array({type})) {
      matches = matches || hasType(value, one.get<std::string>());
    }
    if (!matches) {
      faults_.push_back(path + ": expected type " + type.dump() + ", got " + value.dump());
      // With the wrong type the remaining keywords would only add faults that follow from this
      // one.
      return;
    }
  }
  if (schema.contains("enum") &&
      std::find(schema["enum"].begin(), schema["enum"].end(), value) == schema["enum"].end()) {
    faults_.push_back(path + ": " + value.dump() + " not in " + schema["enum"].dump());
  }
  if (schema.contains("minimum") && value.is_number() &&
      value.get<double>() < schema["minimum"].get<double>()) {
    faults_.push_back(path + ": below the minimum");
  }
  if (schema.contains("allOf")) {
    for (const auto& part : schema["allOf"]) {
      visit(part, documentName, value, path);
    }
  }
  if (value.is_object()) {
    const json required = schema.value("required", json::array());
    for (const auto& key : required) {
      if (!value.contains(key.get<std::string>())) {
        faults_.push_back(path + ": lacks " + key.get<std::string>());
      }
    }
    const json properties = schema.value("properties", json::object());
    for (const auto& [key, property] : properties.items()) {
      // An absent property is a fault only through `required`; members that the schema does not
      // name are not checked.
      if (value.contains(key)) {
        visit(property, documentName, value[key], path + "." + key);
      }
    }
  }
  if (value.is_array() && schema.contains("items")) {
    for (std::size_t i = 0; i < value.size(); ++i) {
      visit(schema["items"], documentName, value[i], path + "[" + std::to_string(i) + "]");
    }
  }
}

}  // namespace suite::testing
