/*
 * Builds the JSON document of a bench: the context, one result per edition and allocator row, the
 * single runs, the ratios between paired rows and, if given, a comparison. benchJson assembles it
 * from helpers that each return one part, and summaryJson serves the wall time, the phases and the
 * memory alike. A statistic that has no data is written as null, so its key is still there. The
 * blocks that depend on a run's success or on counted instructions are left out instead.
 */
#include "suite/export/bench_json.h"

#include <cmath>
#include <limits>

#include "suite/analysis/estimates.h"
#include "suite/analysis/instructions.h"
#include "suite/analysis/ratios.h"
#include "suite/export/comparison_json.h"
#include "suite/export/context_json.h"
#include "suite/run/metrics.h"
#include "suite/util/number_text.h"

namespace suite {

namespace {

using nlohmann::json;

// Written into the document as schema_version, by which a reader can tell its layout.
constexpr int kSchemaVersion = 3;

// The metrics that are times, as the bench measures them; memory goes separately.
constexpr Metric kTimeMetrics[] = {Metric::Construction, Metric::Destruction, Metric::Find,
                                   Metric::Total,        Metric::Wall,        Metric::Cpu};

// Written as [low, high], or null without an interval. The default scale suits ratios, which have
// no unit.
json intervalJson(const std::optional<Interval>& interval, double scale = 1) {
  return interval ? json::array({interval->low * scale, interval->high * scale}) : json(nullptr);
}

// The summary of plain values, in hyperfine's keys, the values under "values".
json valuesJson(const std::vector<double>& values) {
  const auto stats = summarize(values);
  // The member pointer selects the statistic, so the test for a missing summary stands in one
  // place.
  const auto field = [&](double Summary::*member) { return stats ? json((*stats).*member) : json(nullptr); };
  // A deviation needs at least two values, so a single one gives null. The library reads a braced
  // list of pairs that each begin with a string as an object, which is why no type is named here.
  return {{"mean", field(&Summary::mean)},
          {"stddev", stats && stats->count > 1 ? field(&Summary::stddev) : json(nullptr)},
          {"median", field(&Summary::median)},
          {"min", field(&Summary::min)},
          {"max", field(&Summary::max)},
          {"values", values}};
}

// A summary in hyperfine's keys with the median's interval, the MAD and the outliers, the samples under
// `samplesKey`; `scale` converts the metric's unit.
json summaryJson(const BenchResult& result, std::size_t edition, Metric metric, double scale,
                 const char* samplesKey = "times") {
  // The samples are scaled here and the statistics in `field`, by the same factor, so that they
  // agree: at 1e-3 a sample of 250 ms is written as 0.25. The deviation and the MAD scale linearly
  // too, so one factor is enough for all.
  std::vector<double> scaled;
  for (const double v : samples(result, edition, metric)) {
    scaled.push_back(v * scale);
  }
  const auto found = estimate(result, edition, metric);
  const auto field = [&](double Summary::*member) {
    return found ? json(found->summary.*member * scale) : json(nullptr);
  };
  json out;
  out["mean"] = field(&Summary::mean);
  out["stddev"] = found && found->summary.count > 1 ? field(&Summary::stddev) : json(nullptr);
  out["median"] = field(&Summary::median);
  out["min"] = field(&Summary::min);
  out["max"] = field(&Summary::max);
  out["median_interval"] = intervalJson(found ? found->interval : std::nullopt, scale);
  out["mad"] = field(&Summary::mad);
  // Without an estimate a default Outliers supplies the counts, so the four keys are present in
  // either case. Counts have no unit and are not scaled.
  const auto outliers = found ? found->outliers : Outliers{};
  out["outliers"] = {{"low_severe", outliers.lowSevere},
                     {"low_mild", outliers.lowMild},
                     {"high_mild", outliers.highMild},
                     {"high_severe", outliers.highSevere}};
  out[samplesKey] = scaled;
  return out;
}

json contextJson(const BenchResult& result, const MachineContext& context) {
  // Made an array explicitly, because a default json value is null and would stay null if nothing
  // were added.
  json editions = json::array();
  for (std::size_t e = 0; e < result.settings.rows.size(); ++e) {
    editions.push_back(result.settings.label(e));
  }
  const auto& settings = result.settings;
  json allocators = json::array();
  for (const auto allocator : result.settings.allocators) {
    allocators.push_back(allocatorInfo(allocator).name);
  }
  // The timeout is cast before the division so that fractions survive: 1500 becomes 1.5 seconds. A
  // target precision that was not set and instructions that were not counted are written as null.
  return {
      {"date", context.date},
      {"machine", machineJson(context)},
      {"build", buildJson(context)},
      {"settings",
       {{"runs", settings.runs},
        {"rounds", result.rounds},
        {"warmup", settings.warmup},
        {"min_runs", settings.minRuns},
        {"target_precision", settings.targetPrecision ? json(*settings.targetPrecision) : json(nullptr)},
        {"reached_precision", result.reachedPrecision},
        {"timeout_s", static_cast<double>(settings.timeout.count()) / 1000},
        {"seed", settings.seed},
        {"pinned_cpus", settings.cpus},
        {"interval", {{"method", "order statistics"}, {"confidence", kConfidence}}},
        {"editions", editions},
        {"allocators", allocators},
        {"count", settings.countsInstructions() ? json("instructions") : json(nullptr)}}},
      {"warnings", context.warnings},
  };
}

// Rounds count from 0 inside the program and from 1 in the output. The error and the exit code are
// written for failed and successful runs alike, each null if there is none.
json runJson(const BenchResult& result, const RunRecord& run) {
  json out = {
      {"command", result.settings.label(run.edition)},
      {"edition", result.settings.rows[run.edition].edition.name},
      {"allocator", allocatorInfo(result.settings.rows[run.edition].allocator).name},
      {"run", run.round + 1},
      {"warmup", run.warmup},
      {"ok", run.ok()},
      {"error", run.error ? json(*run.error) : json(nullptr)},
      {"exit_code", run.exitCode ? json(*run.exitCode) : json(nullptr)},
      {"start_s", run.startSeconds},
  };
  // A failed run gets no measurement keys at all, so its fields cannot be mistaken for results.
  // The report's own figures stay in milliseconds and the runner's are in seconds, as the keys
  // say.
  if (run.ok()) {
    out["report_ms"] = {{"total", run.phases.total},
                        {"construction", run.phases.construction},
                        {"destruction", run.phases.destruction},
                        {"find", run.phases.find}};
    out["wall_s"] = run.wallSeconds;
    out["cpu_s"] = run.cpuSeconds;
    out["user_s"] = run.userSeconds;
    out["system_s"] = run.systemSeconds;
    out["peak_rss_kib"] = run.peakResidentKiB;
  }
  // Depends on the counts being there, not on the run having succeeded.
  if (run.instructions) {
    json counts = json::object();
    for (const auto& phase : instructionPhases()) {
      counts[std::string(phase.key)] = instructions(*run.instructions, phase.phase);
    }
    counts["missed_search_calls"] = run.instructions->missedSearchCalls;
    counts["trees"] = run.instructions->trees;
    out["instructions"] = counts;
  }
  return out;
}

// The mean of `field` over the measured successful runs of one edition, in seconds; none without runs.
json meanSeconds(const BenchResult& result, std::size_t edition, double RunRecord::*field) {
  double sum = 0;
  std::size_t count = 0;
  for (const auto& run : result.runs) {
    // Warm-ups and failed runs are left out of both the sum and the count, so they do not shift
    // the mean.
    if (run.edition == edition && !run.warmup && run.ok()) {
      sum += run.*field;
      ++count;
    }
  }
  return count > 0 ? json(sum / static_cast<double>(count)) : json(nullptr);
}

}  // namespace

json benchJson(const BenchResult& result, const MachineContext& context, const Comparison* comparison) {
  json results = json::array();
  for (std::size_t e = 0; e < result.settings.rows.size(); ++e) {
    const auto& row = result.settings.rows[e];
    const auto& edition = row.edition;
    // The entry starts out as the summary of the wall time, so those statistics sit at its top
    // level, where hyperfine has them, and the remaining keys are added to it. The factor 1e-3
    // turns milliseconds into seconds.
    json entry = summaryJson(result, e, Metric::Wall, 1e-3);
    entry["command"] = result.settings.label(e);
    entry["user"] = meanSeconds(result, e, &RunRecord::userSeconds);
    entry["system"] = meanSeconds(result, e, &RunRecord::systemSeconds);
    json exitCodes = json::array();
    std::size_t failed = 0;
    for (const auto& run : result.runs) {
      if (run.edition == e && !run.warmup) {
        // Failed runs are counted but add no exit code, so exit_codes has one element per
        // successful measured run and can be shorter than the number of rounds.
        failed += run.ok() ? 0 : 1;
        if (run.ok()) {
          exitCodes.push_back(run.exitCode ? json(*run.exitCode) : json(nullptr));
        }
      }
    }
    entry["exit_codes"] = exitCodes;
    entry["edition"] = edition.name;
    entry["family"] = edition.family;
    entry["design"] = edition.design;
    entry["added"] = edition.added;
    entry["allocator"] = allocatorInfo(row.allocator).name;
    entry["failed_runs"] = failed;
    json phases = json::object();
    for (const auto metric : kTimeMetrics) {
      // The wall time is among these metrics, so it appears here a second time, next to the
      // phases.
      phases[std::string(metricInfo(metric).key)] = summaryJson(result, e, metric, 1e-3);
    }
    entry["phases"] = phases;
    entry["peak_rss_kib"] = summaryJson(result, e, Metric::PeakResident, 1024, "values");
    // Both keys are left out when no instructions were counted. The number of entries per run goes
    // with the figures per entry, so that a reader can work back to totals per run.
    if (result.settings.countsInstructions()) {
      json perEntry = json::object();
      for (const auto& phase : instructionPhases()) {
        perEntry[std::string(phase.key)] = valuesJson(instructionsPerEntry(result, e, phase.phase));
      }
      entry["instructions_per_entry"] = perEntry;
      entry["entries_per_run"] = edition.benchEntries;
    }
    results.push_back(entry);
  }
  json runs = json::array();
  for (const auto& run : result.runs) {
    runs.push_back(runJson(result, run));
  }
  json ratios = json::array();
  // The pairs and estimates come from the same functions as in the bar chart, so the two exports
  // show the same ratios.
  for (const auto& pair : ratioPairs(result.settings.rows)) {
    json medians = json::object();
    json intervals = json::object();
    json pValues = json::object();
    json rounds = json::object();
    for (const auto metric : kComparedMetrics) {
      const std::string key(metricInfo(metric).key);
      const auto ratio = ratioEstimate(result, pair, metric);
      medians[key] = ratio ? json(ratio->median) : json(nullptr);
      intervals[key] = intervalJson(ratio ? ratio->interval : std::nullopt);
      // Either the estimate or the p-value within it can be missing, and both cases give null. The
      // number of rounds falls back to 0 instead, as no round went into the ratio.
      pValues[key] = ratio && ratio->pValue ? json(*ratio->pValue) : json(nullptr);
      rounds[key] = ratio ? ratio->rounds : 0;
    }
    // The parts are keyed by metric, so a reader finds the median, the interval and the p-value of
    // one metric under the same name in each object.
    ratios.push_back({{"kind", ratioKindName(pair.kind)},
                      {"numerator", result.settings.label(pair.numerator)},
                      {"denominator", result.settings.label(pair.denominator)},
                      {"median_ratio", medians},
                      {"interval", intervals},
                      {"p_value", pValues},
                      {"rounds", rounds}});
  }
  json out = {{"schema_version", kSchemaVersion},
              {"context", contextJson(result, context)},
              {"results", results},
              {"runs", runs},
              {"ratios", ratios}};
  // Without a comparison the key is absent, not null.
  if (comparison != nullptr) {
    out["comparison"] = comparisonJson(*comparison);
  }
  return out;
}

}  // namespace suite
