/*
 * Checks JSON values before they reach a record, and looks a Reader's fields up by key. Each
 * failure is thrown as a WrongField, so a value that fails its check is not stored.
 */
#include "suite/export/json_fields.h"

namespace suite::fields {

using nlohmann::json;

void wrongType(const std::string& name, const char* what) {
  throw WrongField{"its \"" + name + "\" is not " + what};
}

void wrongValue(const std::string& name, const json& value, const char* why) {
  throw WrongField{"its \"" + name + "\" is " + value.dump() + ", which is " + why};
}

void Range::read(const json& value, const std::string& name, bool& out) const {
  if (!value.is_boolean()) {
    wrongType(name, "true or false");
  }
  out = value.get<bool>();
}

void Range::read(const json& value, const std::string& name, std::string& out) const {
  if (!value.is_string()) {
    wrongType(name, "a text");
  }
  out = value.get<std::string>();
}

void Range::read(const json& value, const std::string& name, double& out) const {
  out = number(value, name);
}

// The whole-number read calls this for the range check alone and converts from the JSON integer
// itself, as a double cannot hold every 64-bit integer exactly.
double Range::number(const json& value, const std::string& name) const {
  if (!value.is_number()) {
    wrongType(name, "a number");
  }
  const double at = value.get<double>();
  // Written so that a number too large to be held as finite falls outside too.
  if (!(at >= low && at <= high)) {
    wrongValue(name, value, outside);
  }
  return at;
}

const json* Reader::find(const char* key) const {
  const auto it = in_.find(key);
  if (it != in_.end()) {
    return &*it;
  }
  // Under since(3), a version 2 file may lack the key, but a version 3 file that lacks it throws.
  if (version_ < since_) {
    return nullptr;
  }
  throw WrongField{"it has no \"" + path_ + key + "\""};
}

Reader Reader::inside(const json& value, const std::string& name) const {
  if (!value.is_object()) {
    wrongType(name, "an object");
  }
  Reader out(value, name + ".", version_);
  // The constructor sets since_ to 0; without this copy an older file's nested objects could not
  // lack newer fields.
  out.since_ = since_;
  return out;
}

}  // namespace suite::fields
