/*
 * Turns a comparison into a JSON object, with or without a schema version. Figures that are absent
 * become null instead of being left out, so every change carries the same keys and a reader can
 * tell a missing value from a missing field. The verdicts are counted in the same pass that writes
 * the changes, so the counts agree with the list.
 */
#include "suite/export/comparison_json.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "suite/stats/order_statistic_interval.h"

namespace suite {

namespace {

using nlohmann::json;

// Goes into the standalone file alone: the object from comparisonJson carries no version of its
// own.
constexpr int kCompareSchemaVersion = 1;

// `value` to 15 significant digits: the medians are sums and quotients of figures read in whole
// milliseconds, nanoseconds or kibibytes, whose last bits of rounding ("26.000000000000004") are no
// precision the runs had; a double holds 15 digits exactly, so nothing measured is lost.
double tidy(double value) {
  // Infinity and NaN have no digits to round and pass unchanged; the JSON library writes them as
  // null.
  if (!std::isfinite(value)) {
    return value;
  }
  // The longest text takes 22 characters, such as -1.23456789012345e-300, and its terminator.
  char text[32];
  std::snprintf(text, sizeof text, "%.15g", value);
  return std::strtod(text, nullptr);
}

json optionalJson(const std::optional<double>& value) {
  return value ? json(tidy(*value)) : json(nullptr);
}

}  // namespace

json comparisonJson(const Comparison& comparison) {
  const auto& settings = comparison.settings;
  json gate = json::array();
  for (const auto& figure : comparedFigures()) {
    if (settings.gates(figure)) {
      gate.push_back(figure.key);
    }
  }
  json matches = json::array();
  for (const auto& [old, now] : settings.matches) {
    matches.push_back({{"old", old}, {"new", now}});
  }
  json changes = json::array();
  // All four start at zero, so a verdict that does not occur is still written. The keys must match
  // the verdict texts with underscores for spaces: an unknown one would be added as null, on which
  // get<int>() throws.
  json counts = {{"improved", 0}, {"regressed", 0}, {"no_change", 0}, {"no_data", 0}};
  for (const auto& change : comparison.changes) {
    auto verdict = verdictText(change.verdict);
    changes.push_back({
        {"old_row", change.baseline},
        {"new_row", change.command},
        {"metric", change.figure->key},
        {"unit", change.figure->unit},
        {"old_median", optionalJson(change.before)},
        {"new_median", optionalJson(change.after)},
        {"change", optionalJson(change.change)},
        {"interval", change.interval ? json::array({tidy(change.interval->low), tidy(change.interval->high)})
                                     : json(nullptr)},
        {"interval_confidence", change.interval ? json(change.interval->confidence) : json(nullptr)},
        {"difference_interval",
         change.shift ? json::array({change.shift->low, change.shift->high}) : json(nullptr)},
        {"difference_interval_confidence", change.shift ? json(change.shift->confidence) : json(nullptr)},
        {"p_value", optionalJson(change.pValue)},
        {"least_p_value", change.leastPValue},
        {"verdict", verdict},
        {"gated", change.gated},
    });
    // The change above already holds its own copy with spaces; just the key of `counts` is
    // altered, so "no change" is counted under "no_change".
    std::replace(verdict.begin(), verdict.end(), ' ', '_');
    counts[verdict] = counts[verdict].get<int>() + 1;
  }
  // An empty text means that there was something to compare, and is written as null.
  const auto nothing = comparison.nothingToCompare();
  return {
      {"old", {{"file", comparison.beforeName}, {"date", comparison.beforeDate}}},
      {"new", {{"file", comparison.afterName}, {"date", comparison.afterDate}}},
      {"settings",
       {{"noise_threshold", settings.noiseThreshold},
        {"significance", settings.significance},
        {"confidence", kConfidence},
        {"test", testName(comparison.test)},
        {"matches", matches},
        {"gate", gate}}},
      {"warnings", comparison.contextWarnings},
      {"changes", changes},
      {"only_old", comparison.onlyBefore},
      {"only_new", comparison.onlyAfter},
      {"counts", counts},
      {"regressed", comparison.anyRegression()},
      {"nothing_to_compare", nothing.empty() ? json(nullptr) : json(nothing)},
  };
}

json comparisonExport(const Comparison& comparison) {
  json out = {{"schema_version", kCompareSchemaVersion}};
  // Merges the top-level keys; none of them is "schema_version", so the version set above stays.
  out.update(comparisonJson(comparison));
  return out;
}

}  // namespace suite
