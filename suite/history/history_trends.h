// What the recorded benches of one machine show over time: for each row and metric the median of each
// bench with its interval and its change against the bench before, and the steps where the level
// changed. What `vantrel history` prints and exports.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "suite/history/history.h"
#include "suite/history/history_steps.h"
#include "suite/run/metrics.h"
#include "suite/stats/order_statistic_interval.h"

namespace suite {

// One recorded bench in a trend.
struct TrendPoint {
  std::int64_t bench = 0;  // its number in the history
  std::string label;
  std::string date;
  std::size_t runs = 0;  // its measured successful runs of the row
  std::optional<double> median;
  std::optional<Interval> interval;
  std::optional<double> change;  // against the point before that has a median
};

struct Trend {
  std::string row;  // "ostra-oop", "ostra-oop+mimalloc"
  Metric metric;
  std::vector<TrendPoint> points;  // in the order recorded, one per bench that has the row
  std::vector<HistoryStep> steps;  // `at` counts points
};

struct TrendsAsked {
  std::string machine;                                    // the host whose benches are shown
  std::vector<std::string> rows;                          // empty: every row recorded
  std::vector<Metric> metrics;                            // empty: the total and each phase
  std::map<std::string, std::size_t> otherMachines = {};  // the benches of others, by host, to tell of
};

struct Trends {
  std::string history;  // its name
  std::string machine;
  std::size_t benches = 0;  // of the machine, timed, that the query found
  std::vector<Trend> trends;
  // One line each of what was asked and not shown, or shown with a caveat: a row without a record, a
  // history of one bench, benches of other machines or that counted instructions.
  std::vector<std::string> notes;
};

// The trends of `benches` (as the history read them, in the order recorded) on the asked machine.
Trends trends(const std::vector<RecordedBench>& benches, const TrendsAsked& asked, std::string history);

// The total and each phase: what `vantrel history` shows unless asked.
std::vector<Metric> defaultTrendMetrics();

}  // namespace suite
