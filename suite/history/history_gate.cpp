#include "suite/history/history_gate.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include <boost/math/distributions/students_t.hpp>

#include "suite/export/saved_bench.h"
#include "suite/stats/order_statistic_interval.h"
#include "suite/stats/statistics.h"

namespace suite {

namespace {

// Whether every value is whole: a figure recorded in whole units, as the editions' milliseconds are.
bool allWhole(std::span<const std::vector<double>> recorded, std::span<const double> now) {
  const auto whole = [](double value) { return value == std::floor(value); };
  return std::ranges::all_of(now, whole) &&
         std::ranges::all_of(recorded, [&](const auto& runs) { return std::ranges::all_of(runs, whole); });
}

bool contains(const std::vector<std::string>& names, const std::string& name) {
  return std::ranges::find(names, name) != names.end();
}

// The recorded row that the new row `row` is compared with: the one a match names, else the one of its
// name unless a match takes that elsewhere; empty when none.
std::string partner(const std::vector<std::string>& recorded, const std::string& row,
                    const CompareSettings& settings) {
  for (const auto& [old, now] : settings.matches) {
    if (now == row) {
      return contains(recorded, old) ? old : std::string();
    }
  }
  const bool taken = std::ranges::any_of(settings.matches, [&](const auto& m) { return m.first == row; });
  return !taken && contains(recorded, row) ? row : std::string();
}

}  // namespace

Change historyChange(std::span<const std::vector<double>> recorded, std::span<const double> now,
                     const CompareSettings& settings) {
  Change change;
  change.leastPValue = 0;
  std::vector<double> medians;
  for (const auto& runs : recorded) {
    if (const auto m = median(runs)) {
      medians.push_back(*m);
    }
  }
  change.after = median(now);
  if (medians.empty() || !change.after) {
    return change;
  }
  change.verdict = Verdict::NoChange;
  const bool positive = *change.after > 0 && std::ranges::all_of(medians, [](double m) { return m > 0; });
  if (!positive) {
    change.before = *median(medians);
    return change;
  }
  const double count = static_cast<double>(medians.size());
  double mean = 0;
  for (const double m : medians) {
    mean += std::log(m) / count;
  }
  change.before = std::exp(mean);
  const double shift = std::log(*change.after) - mean;
  change.change = std::exp(shift) - 1;
  if (medians.size() < 2) {
    return change;
  }
  double squares = 0;
  for (const double m : medians) {
    squares += (std::log(m) - mean) * (std::log(m) - mean);
  }
  double spread = std::sqrt(squares / (count - 1));
  if (allWhole(recorded, now)) {
    spread = std::max(spread, std::log1p(1 / *change.before));
  }
  const double error = spread * std::sqrt(1 + 1 / count);
  if (error <= 0) {
    return change;
  }
  const boost::math::students_t t(count - 1);
  change.pValue = 2 * boost::math::cdf(boost::math::complement(t, std::abs(shift) / error));
  const double reach = boost::math::quantile(boost::math::complement(t, (1 - kConfidence) / 2)) * error;
  change.interval = Interval{std::expm1(shift - reach), std::expm1(shift + reach), kConfidence};
  if (*change.pValue < settings.significance) {
    if (change.interval->low > settings.noiseThreshold) {
      change.verdict = Verdict::Regressed;
    } else if (change.interval->high < -settings.noiseThreshold) {
      change.verdict = Verdict::Improved;
    }
  }
  return change;
}

HistoryBaseline historyBaseline(std::vector<RecordedBench> history, std::size_t count,
                                const std::string& machine, bool countsInstructions) {
  HistoryBaseline baseline;
  baseline.count = count;
  baseline.machine = machine;
  baseline.rows.countsInstructions = countsInstructions;
  // Newest first: each row takes the last `count` benches that have it.
  std::map<std::string, std::size_t> taken;
  std::vector<bool> kept(history.size(), false);
  for (std::size_t i = history.size(); i-- > 0;) {
    const auto& bench = history[i];
    if (bench.context.hostName != machine ||
        bench.result.settings.countsInstructions() != countsInstructions) {
      continue;
    }
    for (std::size_t row = 0; row < bench.result.settings.rows.size(); ++row) {
      auto& rowCount = taken[bench.result.settings.label(row)];
      if (rowCount < count) {
        ++rowCount;
        kept[i] = true;
      }
    }
  }
  for (std::size_t i = 0; i < history.size(); ++i) {
    if (kept[i]) {
      baseline.benches.push_back(std::move(history[i]));
    }
  }
  std::size_t most = 0;
  for (const auto& [row, benches] : taken) {
    baseline.rows.rows.push_back({row, {}});
    most = std::max(most, benches);
  }
  baseline.name = "the history's last " + std::to_string(most) + " benches of " + machine;
  if (!baseline.benches.empty()) {
    baseline.rows.name = baseline.name;
    baseline.rows.date = baseline.benches.back().context.date;
  }
  return baseline;
}

Comparison compareWithHistory(const HistoryBaseline& baseline, const BenchResult& result,
                              const MachineContext& context, const CompareSettings& settings) {
  Comparison comparison;
  comparison.settings = settings;
  comparison.test = ChangeTest::HistoryMedians;
  comparison.beforeName = baseline.name;
  comparison.beforeDate = baseline.rows.date;
  comparison.afterName = "this bench";
  comparison.afterDate = context.date;
  const auto now = comparedBench(result, context, "this bench");
  // Each recorded bench as a comparison reads it, newest last.
  std::vector<ExportedBench> recorded;
  for (const auto& bench : baseline.benches) {
    recorded.push_back(comparedBench(bench.result, bench.context, bench.label));
  }
  if (!recorded.empty()) {
    comparison.contextWarnings = compare(recorded.back(), now, settings).contextWarnings;
  }
  std::vector<std::string> recordedRows;
  for (const auto& row : baseline.rows.rows) {
    recordedRows.push_back(row.command);
  }
  std::vector<std::string> paired;
  for (const auto& row : now.rows) {
    const auto old = partner(recordedRows, row.command, settings);
    if (old.empty()) {
      comparison.onlyAfter.push_back(row.command);
      continue;
    }
    paired.push_back(old);
    for (const auto& figure : comparedFigures()) {
      if (figure.instructions && !baseline.rows.countsInstructions) {
        continue;
      }
      const std::string key(figure.key);
      // The last `count` benches that have the row, each its runs of the figure.
      std::vector<std::vector<double>> runs;
      for (auto bench = recorded.rbegin(); bench != recorded.rend() && runs.size() < baseline.count;
           ++bench) {
        const auto found = std::ranges::find(bench->rows, old, &ExportedBench::Row::command);
        if (found != bench->rows.end()) {
          runs.push_back(found->samples.contains(key) ? found->samples.at(key) : std::vector<double>{});
        }
      }
      std::ranges::reverse(runs);
      const auto samples = row.samples.contains(key) ? row.samples.at(key) : std::vector<double>{};
      auto change = historyChange(runs, samples, settings);
      change.baseline = old;
      change.command = row.command;
      change.figure = &figure;
      change.gated = settings.gates(figure);
      comparison.changes.push_back(std::move(change));
    }
  }
  for (const auto& row : recordedRows) {
    if (!contains(paired, row)) {
      comparison.onlyBefore.push_back(row);
    }
  }
  return comparison;
}

}  // namespace suite
