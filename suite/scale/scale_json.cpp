/*
 * Builds the JSON export of a ScaleResult: a context of machine, build and settings, then for each
 * edition its points by phase and its memory per entry. The figures are looked up through find and
 * bytesPerEntry, so the output follows editions, phases and budgets instead of the order of the
 * run.
 */
#include "suite/scale/scale_json.h"

#include "suite/export/context_json.h"

namespace suite {

using nlohmann::json;

namespace {

json numberOrNull(std::optional<double> value) {
  return value ? json(*value) : json(nullptr);
}

}  // namespace

json scaleJson(const ScaleResult& result, const MachineContext& context) {
  json editions = json::array();
  for (std::size_t e = 0; e < result.settings.editions.size(); ++e) {
    const auto& edition = result.settings.editions[e];
    json phases = json::object();
    for (const auto& phase : scalePhases()) {
      json points = json::array();
      for (const long budget : kScaleBudgets) {
        const auto* point = result.find(e, phase.phase, budget);
        // Each budget gets an entry even if its run failed, so the arrays match the context's
        // budgets index by index.
        json entry = {{"budget", budget}, {"ok", point != nullptr && point->ok()}};
        if (point != nullptr && point->ok()) {
          entry["entries"] = point->entries;
          entry["ns_per_entry"] = point->nsPerEntry;
          entry["peak_rss_kib"] = point->peakResidentKiB;
          entry["error"] = nullptr;
        } else {
          // A point that exists here is not ok, so its error holds a value to dereference.
          entry["error"] = point != nullptr ? json(*point->error) : json("not run");
        }
        points.push_back(entry);
      }
      phases[std::string(phase.key)] = points;
    }
    json memory = json::array();
    for (const long budget : kScaleBudgets) {
      memory.push_back({{"budget", budget}, {"bytes", numberOrNull(bytesPerEntry(result, e, budget))}});
    }
    // Only the file name is exported, without its folders.
    const auto program = microbenchmarkProgram(result.settings, edition).filename().string();
    editions.push_back({{"edition", edition.name},
                        {"family", edition.family},
                        {"design", edition.design},
                        {"program", program},
                        {"phases", phases},
                        {"bytes_per_entry", memory}});
  }
  // nlohmann::json makes an object of a brace list whose elements are all pairs led by a string.
  return {{"schema_version", 1},
          {"context",
           {{"date", context.date},
            {"machine", machineJson(context)},
            {"build", buildJson(context)},
            {"warnings", context.warnings},
            {"budgets", kScaleBudgets},
            {"benchmark_min_time",
             result.settings.minTime.empty() ? json(nullptr) : json(result.settings.minTime)},
            {"repetitions", result.settings.repetitions}}},
          {"editions", editions}};
}

}  // namespace suite
