/*
 * Turns the runs of a finished bench into warning sentences, with an empty optional where there is
 * nothing to tell. runWarnings asks three independent checks in turn: one per row for a level that
 * moved part-way, one for the pinned processors, and one per ratio pair for rounds whose
 * denominator is zero. The checks only read the BenchResult and share no state, so each may be
 * called alone. A check first gathers figures from the runs, then weighs them against the header's
 * thresholds, and words its sentence last.
 */
#include "suite/analysis/run_warnings.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "suite/analysis/estimates.h"
#include "suite/run/metrics.h"
#include "suite/stats/change_point.h"
#include "suite/util/number_text.h"

namespace suite {

namespace {

std::string cpuList(const std::vector<unsigned>& cpus) {
  std::string out;
  for (const auto cpu : cpus) {
    if (!out.empty()) {
      out += ',';
    }
    out += std::to_string(cpu);
  }
  return out;
}

}  // namespace

std::optional<std::string> stepWarning(const BenchResult& result, std::size_t row) {
  struct Found {
    Metric metric;
    ChangePoint point;
    std::size_t runs;
  };
  std::optional<Found> clearest;
  for (const auto metric : kComparedMetrics) {
    const auto values = samples(result, row, metric);
    // The values go in as samples() orders them, and the change point's position is told as a
    // number of runs, so sorting them first would make the sentence meaningless.
    const auto point = likeliestChangePoint(values);
    if (!point || point->pValue >= kStepSignificance) {
      continue;
    }
    const double step = std::abs(point->after - point->before);
    // Raising the spread to the metric's resolution matters when the values within each part are
    // all equal: with a spread of 0 the first test below would let through a step of any size.
    const double spread = std::max(point->spread, resolution(result, row, metric));
    // Both limits must be passed, and equality does not pass. From 100 to 112 with a spread of 2,
    // the step of 12 exceeds 4 * 2 = 8 and 0.1 * 100 = 10, so it counts; with a spread of 3 it
    // only equals 4 * 3 = 12 and is skipped.
    if (step <= kLeastStepInSpreads * spread || step <= kLeastStep * std::abs(point->before)) {
      continue;
    }
    const auto share = [](const ChangePoint& p) { return std::abs(p.after / p.before - 1); };
    // The smallest p-value wins across the metrics. On equal p-values the larger relative change
    // decides, a share rather than a difference so that long and short times can be compared; if
    // that ties too, the metric met first stays.
    if (!clearest || point->pValue < clearest->point.pValue ||
        (point->pValue == clearest->point.pValue && share(*point) > share(clearest->point))) {
      clearest = Found{metric, *point, values.size()};
    }
  }
  if (!clearest) {
    return std::nullopt;
  }
  const auto& point = clearest->point;
  const auto& info = metricInfo(clearest->metric);
  std::string unit(1, ' ');
  unit += info.unit;
  return result.settings.label(row) + ": " + std::string(info.label) + " went from " +
         measureText(point.before) + unit + " to " + measureText(point.after) + unit + " (" +
         signedPercentText(point.after / point.before - 1) + ") after " + std::to_string(point.at) +
         " of its " + std::to_string(clearest->runs) + " runs (change point p " + pValueText(point.pValue) +
         "): the machine changed during the bench, so its runs do not share one level";
}

std::optional<std::string> busyProcessorWarning(const BenchResult& result, double tickSeconds) {
  const auto& cpus = result.settings.cpus;
  if (cpus.empty()) {
    return std::nullopt;
  }
  const double count = static_cast<double>(cpus.size());
  double others = 0;
  double capacity = 0;
  std::size_t runs = 0;
  std::size_t busyRuns = 0;
  for (const auto& run : result.runs) {
    // A run without both readings, or with no span, adds to neither sum, so it cannot dilute the
    // share of the others.
    if (run.warmup || !run.ok() || !run.pinnedBusySeconds || run.pinnedSpanSeconds <= 0) {
      continue;
    }
    // The busy time is counted in whole ticks and can fall below the twins' CPU time. Without the
    // floor at 0 such a run would cancel work that others did in another run.
    const double other = std::max(0.0, *run.pinnedBusySeconds - run.cpuSeconds);
    others += other;
    // Capacity is processor time, not elapsed time: a span of 2 s on 3 processors offers 6 s.
    capacity += run.pinnedSpanSeconds * count;
    ++runs;
    busyRuns += other > kBusyShare * run.pinnedSpanSeconds * count ? 1 : 0;
  }
  // Each run's busy time is the difference of two readings in whole ticks of each processor.
  const double resolution = static_cast<double>(runs) * count * tickSeconds;
  // Ten runs on 2 processors with a tick of 0.01 s give a resolution of 10 * 2 * 0.01 = 0.2 s, and
  // other work up to that is not told. Past this test at least one run counted, so capacity is
  // above 0 in the division below.
  if (runs == 0 || others <= kBusyShare * capacity || others <= resolution) {
    return std::nullopt;
  }
  const bool one = cpus.size() == 1;
  const std::string which =
      (one ? "the pinned processor " : "the pinned processors ") + cpuList(cpus) + (one ? " was" : " were");
  return which + " busy with other work for " + percentText(others / capacity) +
         " of the time the twins ran (" + fixed(others, 1) + " s besides the twins' own, in " +
         std::to_string(busyRuns) + " of " + std::to_string(runs) + " runs): the twins shared " +
         (one ? "it" : "them") + ", which slows their timings; pin free processors";
}

std::optional<std::string> zeroDenominatorWarning(const BenchResult& result, const RatioPair& pair) {
  // Both maps are keyed by round, so that the two sides of a ratio can be matched. They point into
  // result.runs, which must stay unchanged while they are used.
  std::map<std::size_t, const RunRecord*> numerators;
  std::map<std::size_t, const RunRecord*> denominators;
  for (const auto& run : result.runs) {
    if (!run.warmup && run.ok() && (run.row == pair.numerator || run.row == pair.denominator)) {
      (run.row == pair.numerator ? numerators : denominators)[run.round] = &run;
    }
  }
  std::string leftOut;
  for (const auto metric : kComparedMetrics) {
    std::size_t rounds = 0;
    std::size_t zeros = 0;
    for (const auto& [round, denominator] : denominators) {
      // A round counts only when both rows have a successful run in it, since one side alone gives
      // no ratio to leave out. With 10 denominators and 9 matching numerators, the text says "of 9
      // rounds".
      if (numerators.contains(round)) {
        ++rounds;
        zeros += value(*denominator, metric) == 0 ? 1 : 0;
      }
    }
    if (zeros > 0) {
      leftOut += (leftOut.empty() ? "" : ", ") + std::to_string(zeros) + " of " + std::to_string(rounds) +
                 " rounds of " + std::string(metricInfo(metric).label);
    }
  }
  if (leftOut.empty()) {
    return std::nullopt;
  }
  const auto denominator = result.settings.label(pair.denominator);
  return ratioLabel(result, pair) + ": the ratios leave out the rounds in which " + denominator +
         " took 0 ms, as a ratio to 0 is no number: " + leftOut;
}

std::vector<std::string> runWarnings(const BenchResult& result, double tickSeconds) {
  std::vector<std::string> warnings;
  for (std::size_t e = 0; e < result.settings.rows.size(); ++e) {
    if (auto warning = stepWarning(result, e)) {
      warnings.push_back(std::move(*warning));
    }
  }
  if (auto warning = busyProcessorWarning(result, tickSeconds)) {
    warnings.push_back(std::move(*warning));
  }
  for (const auto& pair : ratioPairs(result.settings.rows)) {
    if (auto warning = zeroDenominatorWarning(result, pair)) {
      warnings.push_back(std::move(*warning));
    }
  }
  return warnings;
}

}  // namespace suite
