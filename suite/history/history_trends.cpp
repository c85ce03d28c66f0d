/*
 * Builds the trends of one machine from the recorded benches. Benches of other hosts and those
 * that counted instructions are set aside first, then each row is followed through the remaining
 * benches in their given order. Every metric of a row collects its points and its raw runs side by
 * side, and the runs then go to historySteps to find the steps. Whatever is left out or cannot be
 * compared ends up as a note.
 */
#include "suite/history/history_trends.h"

#include <algorithm>
#include <map>
#include <set>

#include "suite/analysis/estimates.h"

namespace suite {

namespace {

std::string listed(const std::vector<std::string>& names) {
  std::string out;
  for (const auto& name : names) {
    out += (out.empty() ? "" : ", ") + name;
  }
  return out;
}

std::string benchesText(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " bench" : " benches");
}

}  // namespace

std::vector<Metric> defaultTrendMetrics() {
  return {Metric::Total, Metric::Construction, Metric::Destruction, Metric::Find};
}

Trends trends(const std::vector<RecordedBench>& benches, const TrendsAsked& asked, std::string history) {
  Trends out;
  out.history = std::move(history);
  out.machine = asked.machine;
  const auto metrics = asked.metrics.empty() ? defaultTrendMetrics() : asked.metrics;
  std::size_t counted = 0;
  std::vector<const RecordedBench*> shown;
  for (const auto& bench : benches) {
    if (bench.context.hostName != asked.machine) {
      continue;
    }
    if (bench.result.settings.countsInstructions()) {
      ++counted;
    } else {
      shown.push_back(&bench);
    }
  }
  out.benches = shown.size();
  // Every row in the order first recorded, or those asked.
  std::vector<std::string> rows = asked.rows;
  if (rows.empty()) {
    // The set only detects repeats; the vector keeps the order of first appearance, which the
    // sorted set would lose.
    std::set<std::string> seen;
    for (const auto* bench : shown) {
      for (std::size_t row = 0; row < bench->result.settings.rows.size(); ++row) {
        const auto label = bench->result.settings.label(row);
        if (seen.insert(label).second) {
          rows.push_back(label);
        }
      }
    }
  }
  for (const auto& row : rows) {
    std::vector<Trend> ofRow;
    for (const auto metric : metrics) {
      ofRow.push_back({row, metric, {}, {}});
    }
    // Indexed by metric, then by point, then by run. The middle index must stay in line with the
    // trend's points, because historySteps returns positions in it as the steps' `at`.
    std::vector<std::vector<std::vector<double>>> runs(metrics.size());
    for (const auto* bench : shown) {
      const auto& settings = bench->result.settings;
      std::size_t index = 0;
      // Rows are matched by label, since the same row may stand at another index in another bench.
      // A bench without it adds neither a point nor runs, so both lists stay equally long.
      while (index < settings.rows.size() && settings.label(index) != row) {
        ++index;
      }
      if (index == settings.rows.size()) {
        continue;
      }
      for (std::size_t m = 0; m < metrics.size(); ++m) {
        auto& trend = ofRow[m];
        TrendPoint point{bench->id, bench->label, bench->context.date, 0, {}, {}, {}};
        // Without an estimate the point is still added, with no runs and no median, so that the
        // bench keeps its place in the table.
        if (const auto found = estimate(bench->result, index, metrics[m])) {
          point.runs = found->summary.count;
          point.median = found->summary.median;
          point.interval = found->interval;
        }
        // Looks back past points without a median to the nearest that has one: medians of 100,
        // none and 120 give the third point 120 / 100 - 1 = 0.2. An earlier median of zero also
        // ends the search, leaving no change.
        for (auto before = trend.points.rbegin(); before != trend.points.rend(); ++before) {
          if (before->median) {
            if (point.median && *before->median != 0) {
              point.change = *point.median / *before->median - 1;
            }
            break;
          }
        }
        trend.points.push_back(std::move(point));
        runs[m].push_back(samples(bench->result, index, metrics[m]));
      }
    }
    // All metrics of a row get their points from the same benches, so the first speaks for the
    // rest; it exists because an empty request was replaced by the defaults.
    if (ofRow.front().points.empty()) {
      out.notes.push_back(row + ": no bench of " + asked.machine + " recorded it");
      continue;
    }
    for (std::size_t m = 0; m < metrics.size(); ++m) {
      ofRow[m].steps = historySteps(runs[m]);
      out.trends.push_back(std::move(ofRow[m]));
    }
  }
  if (out.benches == 1) {
    out.notes.push_back("one bench of " + asked.machine +
                        " is recorded: a change and a step need a bench before it");
  }
  if (counted > 0) {
    out.notes.push_back(
        benchesText(counted) + " of " + asked.machine +
        " counted instructions under callgrind and are left out: their times are callgrind's");
  }
  if (out.benches == 0) {
    // Put in front, as it explains the notes that each asked row may already have added.
    out.notes.insert(out.notes.begin(),
                     "no bench of " + asked.machine + " that the query asks for is recorded");
  }
  if (!asked.otherMachines.empty()) {
    std::vector<std::string> hosts;
    std::size_t total = 0;
    for (const auto& [host, count] : asked.otherMachines) {
      hosts.push_back(host + " (" + std::to_string(count) + ")");
      total += count;
    }
    out.notes.push_back(benchesText(total) + " of other machines are not shown: " + listed(hosts) +
                        "; choose one with --machine NAME");
  }
  return out;
}

}  // namespace suite
