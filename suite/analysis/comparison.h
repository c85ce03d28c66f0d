// Two benches side by side, one older than the other: what changed for each edition and metric, and
// whether the change is more than noise.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "suite/run/metrics.h"
#include "suite/stats/order_statistic_interval.h"

namespace suite {

// What a bench export holds for a comparison.
struct ExportedBench {
  std::string name;  // the file, as the user named it
  std::string date;
  nlohmann::json context;
  struct Row {
    std::string command;                                 // "ostra-oop", "ostra-oop#2"
    std::map<std::string, std::vector<double>> samples;  // by metric key; in the metric's unit
  };
  std::vector<Row> rows;
};

struct CompareSettings {
  double noiseThreshold = 0.02;  // a change of at most this share is no change
  double significance = 0.05;    // a p-value from this up is no change
};

enum class Verdict { Improved, Regressed, NoChange, NoData };

struct Change {
  std::string command;
  Metric metric;
  std::optional<double> before;  // medians
  std::optional<double> after;
  std::optional<double> change;      // after / before - 1
  std::optional<Interval> interval;  // of the change
  std::optional<double> pValue;      // Mann-Whitney U of the two sets of runs
  Verdict verdict = Verdict::NoData;
};

struct Comparison {
  std::vector<std::string> contextWarnings;  // how the two benches' machines or builds differ
  std::vector<Change> changes;               // by edition of `after`, then metric
  std::vector<std::string> onlyBefore;       // editions that only one side has
  std::vector<std::string> onlyAfter;

  bool anyRegression() const;
};

// Lower is better for every metric: a change is "improved" or "regressed" when its p-value is below the
// significance and its whole interval lies beyond the noise threshold on one side.
Comparison compare(const ExportedBench& before, const ExportedBench& after, const CompareSettings& settings);

std::string verdictText(Verdict verdict);

}  // namespace suite
