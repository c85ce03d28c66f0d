/*
 * Runs a fields::Writer over the header's field lists for the machine and the build, so a field
 * added to a list reaches these objects without a change here.
 */
#include "suite/export/context_json.h"

#include "suite/export/json_fields.h"

namespace suite {

nlohmann::json machineJson(const MachineContext& context) {
  auto out = nlohmann::json::object();
  fields::Writer writer(out);
  machineFields(writer, context);
  return out;
}

nlohmann::json buildJson(const MachineContext& context) {
  auto out = nlohmann::json::object();
  fields::Writer writer(out);
  buildFields(writer, context);
  return out;
}

}  // namespace suite
