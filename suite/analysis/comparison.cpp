#include "suite/analysis/comparison.h"

#include <algorithm>

#include "suite/run/metrics.h"
#include "suite/stats/rank_tests.h"

namespace suite {

namespace {

using nlohmann::json;

// What two benches must share for their timings to be compared, by where the export keeps it.
constexpr std::pair<const char*, const char*> kContextFields[] = {
    {"/machine/cpu_model", "CPU"},
    {"/machine/logical_cpus", "number of processors"},
    {"/machine/scaling_governor", "CPU governor"},
    {"/build/compiler", "compiler"},
    {"/build/build_type", "build type"},
    {"/build/sanitized", "sanitizer build"},
    {"/build/ld_preload", "allocator (LD_PRELOAD)"},
    {"/settings/pinned_cpus", "pinned processors"},
};

std::string shown(const json& value) {
  if (value.is_string()) {
    const auto& text = value.get_ref<const std::string&>();
    return text.empty() ? "none" : "\"" + text + "\"";
  }
  return value.is_null() ? "none" : value.dump();
}

const ExportedBench::Row* findRow(const ExportedBench& record, const std::string& command) {
  const auto it = std::ranges::find(record.rows, command, &ExportedBench::Row::command);
  return it == record.rows.end() ? nullptr : &*it;
}

}  // namespace

bool Comparison::anyRegression() const {
  return std::ranges::any_of(changes,
                             [](const Change& change) { return change.verdict == Verdict::Regressed; });
}

std::string verdictText(Verdict verdict) {
  switch (verdict) {
    case Verdict::Improved:
      return "improved";
    case Verdict::Regressed:
      return "regressed";
    case Verdict::NoChange:
      return "no change";
    case Verdict::NoData:
      return "no data";
  }
  return {};
}

Comparison compare(const ExportedBench& before, const ExportedBench& after, const CompareSettings& settings) {
  Comparison comparison;
  for (const auto& [pointer, label] : kContextFields) {
    const json::json_pointer at(pointer);
    const json old = before.context.contains(at) ? before.context[at] : json(nullptr);
    const json now = after.context.contains(at) ? after.context[at] : json(nullptr);
    if (old != now && !(old.is_null() && now == json("")) && !(now.is_null() && old == json(""))) {
      comparison.contextWarnings.push_back(std::string("the ") + label + " differs: " + shown(old) + " in " +
                                           before.name + ", " + shown(now) + " in " + after.name);
    }
  }
  for (const auto& row : before.rows) {
    if (findRow(after, row.command) == nullptr) {
      comparison.onlyBefore.push_back(row.command);
    }
  }
  for (const auto& row : after.rows) {
    const auto* old = findRow(before, row.command);
    if (old == nullptr) {
      comparison.onlyAfter.push_back(row.command);
      continue;
    }
    for (const auto& metric : metricInfos()) {
      const std::string key(metric.key);
      const auto& was = old->samples.at(key);
      const auto& now = row.samples.at(key);
      Change change{row.command, metric.metric, median(was), median(now), {}, {}, {}, Verdict::NoData};
      if (change.before && change.after) {
        if (*change.before != 0) {
          change.change = *change.after / *change.before - 1;
        }
        change.interval = changeInterval(was, now);
        change.pValue = rankSumPValue(was, now);
        change.verdict = Verdict::NoChange;
        if (change.pValue && *change.pValue < settings.significance && change.interval) {
          if (change.interval->low > settings.noiseThreshold) {
            change.verdict = Verdict::Regressed;
          } else if (change.interval->high < -settings.noiseThreshold) {
            change.verdict = Verdict::Improved;
          }
        }
      }
      comparison.changes.push_back(change);
    }
  }
  return comparison;
}

}  // namespace suite
