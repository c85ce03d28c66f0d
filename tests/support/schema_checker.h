// A check of JSON against the part of JSON Schema that the runner's schemas use.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace suite::testing {

// Checks values against the schema in one file for type, enum, minimum, required, properties, items,
// allOf and $ref, local ("#/$defs/x") or to a file beside it ("other.schema.json#/$defs/x"). A keyword it
// does not know fails the test, so that a schema cannot outgrow the check unseen.
class SchemaChecker {
 public:
  explicit SchemaChecker(const std::filesystem::path& file);

  // The faults found, each by its path in `value` ("$.results[0].command: lacks ...").
  std::vector<std::string> check(const nlohmann::json& value);

 private:
  const nlohmann::json& document(const std::string& name);
  void visit(const nlohmann::json& schema, const std::string& documentName, const nlohmann::json& value,
             const std::string& path);

  std::filesystem::path folder_;
  std::string main_;
  std::map<std::string, nlohmann::json> documents_;
  std::vector<std::string> faults_;
};

}  // namespace suite::testing
