// Two benches side by side, one older than the other: what changed for each edition and metric, and
// whether the change is more than noise.
#pragma once

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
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
  bool countsInstructions = false;  // its runs ran under callgrind and carry their instructions
  struct Row {
    std::string command;  // "ostra-oop", "ostra-oop#2"
    // By figure key (ComparedFigure::key); in the figure's unit.
    std::map<std::string, std::vector<double>> samples;
    // By figure key: the step its runs were measured in (a millisecond for a phase of a twin without a
    // trace); none known: finer than any change.
    std::map<std::string, double> resolution = {};
  };
  std::vector<Row> rows;
};

// A figure two benches are compared by: each metric, and with instructions counted on both sides, each
// phase's instructions.
struct ComparedFigure {
  std::string_view key;    // "construction", "construction_instructions"
  std::string_view label;  // "Construction", "Construction instructions"
  std::string_view unit;   // "ms", "MiB", "M" (millions of instructions)
  bool time;               // a time: one the gate checks unless told otherwise
  bool instructions;       // an instruction count
};

// Every figure, the metrics first; those with instructions only where both sides count them.
std::span<const ComparedFigure> comparedFigures();
const ComparedFigure* findFigure(std::string_view key);

struct CompareSettings {
  double noiseThreshold = 0.02;  // a change of at most this share is no change
  double significance = 0.05;    // a p-value from this up is no change
  // Rows of the old bench compared with a row of another name in the new one, as (old, new).
  std::vector<std::pair<std::string, std::string>> matches;
  // The figures whose regression fails the gate, by key; empty: every time and instruction count.
  std::vector<std::string> gate;

  bool gates(const ComparedFigure& figure) const;
};

enum class Verdict { Improved, Regressed, NoChange, NoData };

// Where a change's p-value and interval come from.
enum class ChangeTest {
  RankSum,         // the Mann-Whitney U of the two sets of runs, and Bauer's interval
  HistoryMedians,  // Student's t of the new median against the medians of recorded benches
};

// "Mann-Whitney U", as the JSON names the test, and what it compares, as the text explains it.
std::string_view testName(ChangeTest test);
std::string_view testDescription(ChangeTest test);

struct Change {
  std::string baseline;  // the row of the old bench
  std::string command;   // the row of the new bench
  const ComparedFigure* figure = nullptr;
  std::optional<double> before;  // medians
  std::optional<double> after;
  // The change as a share: the median of the ratios of every new run to every old one, less 1, the
  // estimate that belongs to the interval and lies inside it.
  std::optional<double> change;
  std::optional<Interval> interval;  // of the change
  // Of after - before, in the figure's unit, where no share describes the change: an old run of 0.
  std::optional<Interval> shift;
  std::optional<double> pValue;  // Mann-Whitney U of the two sets of runs
  double leastPValue = 1;        // the smallest p-value these counts of runs can give
  Verdict verdict = Verdict::NoData;
  bool gated = false;  // its regression fails the gate
  // One step of the figure's resolution, the coarser side's, as a share of the smaller median: a change
  // within it is no change whatever the noise threshold, since its runs cannot show one so small (0 where
  // the figure is measured finer than the threshold).
  double resolutionThreshold = 0;

  // The row as people read it: "ostra-oop", or "ostra-oop+mimalloc → ostra-oop" for rows matched by
  // --match.
  std::string rowName() const;
};

struct Comparison {
  CompareSettings settings;  // how it was judged
  ChangeTest test = ChangeTest::RankSum;
  std::string beforeName;  // the files, as named, and the dates of their benches
  std::string beforeDate;
  std::string afterName;
  std::string afterDate;
  std::vector<std::string> contextWarnings;  // how the two benches' machines or builds differ
  std::vector<Change> changes;               // by row of `after`, then figure
  std::vector<std::string> onlyBefore;       // rows that only one side has
  std::vector<std::string> onlyAfter;

  // A gated figure regressed.
  bool anyRegression() const;
  // Why the comparison compared nothing ("no row of a.json matches one of b.json ..."); empty when some
  // change has data on both sides.
  std::string nothingToCompare() const;
  // Each row of the old bench that the gate could not look at, and why: one line each ("ostra-plain is in
  // a.json but not in b.json"; "ostra-plain has no successful run in b.json"). A regression there would
  // pass the gate unseen.
  std::vector<std::string> notCompared() const;
};

// Whether benches with these rows can be compared under `settings`, before any run: every --match names
// a row of each side, each row once, some row pairs up, both sides count instructions or neither, and
// every gated figure is one they share. The fault, as one line; empty when they can.
std::string comparisonFault(const ExportedBench& before, const std::string& afterName,
                            std::span<const std::string> afterRows, bool afterCountsInstructions,
                            const CompareSettings& settings);

// Lower is better for every figure: a change is "improved" or "regressed" when its p-value is below the
// significance and its whole interval lies beyond the noise threshold on one side, or beyond one step of
// the figure's resolution as a share of the smaller median where that is the larger. A change from an old
// run of 0 has no share: it is judged by its shift, whose whole interval must lie beyond the threshold's
// share of the old median and beyond one step (beyond 0 from a median of 0 measured finely). Rows pair by
// name, or as `settings.matches` pairs them.
Comparison compare(const ExportedBench& before, const ExportedBench& after, const CompareSettings& settings);

std::string verdictText(Verdict verdict);

// The threshold `change` was judged by: the settings' noise threshold, or its resolution where larger.
double judgedThreshold(const Change& change, const CompareSettings& settings);

// "Construction [ms]", "Find instructions [M]".
std::string figureLabel(const ComparedFigure& figure);

// The noise threshold as given: "±2%", "±2.5%".
std::string thresholdText(double threshold);

// A change's interval with each end shown precisely enough to see on which side of the threshold it lies,
// and its confidence where it falls short: "[+2.04%, +97.3%]".
std::string changeIntervalText(const Interval& interval, double threshold);

// A change as a table shows it: "+14.8%", "from 0" from an old median of 0, "–" without data.
std::string changeText(const Change& change);

// The interval a change was judged by: its share's ("[+2.04%, +97.3%]"), or its shift's in the figure's
// unit ("[+30.0, +39.0] ms"); "–" without one.
std::string judgedIntervalText(const Change& change, double threshold);

}  // namespace suite
