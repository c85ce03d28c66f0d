/*
 * Builds the full JSON export on top of the saved form of the bench. savedBenchJson supplies the
 * document with its results, and benchJson then adds to each row the summaries computed from its
 * runs, followed by the ratios between rows and, when given, the comparison. The helpers above it
 * turn estimates into JSON and write null wherever there is nothing to estimate, so that a key
 * stays present even for a row without successful runs.
 */
#include "suite/export/bench_json.h"

#include <cmath>
#include <limits>

#include "suite/analysis/estimates.h"
#include "suite/analysis/instructions.h"
#include "suite/analysis/ratios.h"
#include "suite/export/comparison_json.h"
#include "suite/export/saved_bench.h"
#include "suite/run/metrics.h"
#include "suite/util/number_text.h"

namespace suite {

namespace {

using nlohmann::json;

// The metrics that are times, as the bench measures them; memory goes separately.
constexpr Metric kTimeMetrics[] = {Metric::Construction, Metric::Destruction, Metric::Find,
                                   Metric::Total,        Metric::Wall,        Metric::Cpu};

// The bounds must get the same scale as the figures they stand beside. With 1e-3, an interval of
// 240 to 260 ms becomes [0.24, 0.26] in seconds.
json intervalJson(const std::optional<Interval>& interval, double scale = 1) {
  return interval ? json::array({interval->low * scale, interval->high * scale}) : json(nullptr);
}

// The confidence the interval holds: kConfidence, or less where too few values allow it.
json confidenceJson(const std::optional<Interval>& interval) {
  return interval ? json(interval->confidence) : json(nullptr);
}

// The summary of plain values, in hyperfine's keys, the values under "values".
json valuesJson(const std::vector<double>& values) {
  const auto stats = summarize(values);
  // Reads one member of the summary, or gives null when there were no values to summarize.
  const auto field = [&](double Summary::*member) { return stats ? json((*stats).*member) : json(nullptr); };
  return {{"mean", field(&Summary::mean)},
          {"stddev", stats && stats->count > 1 ? field(&Summary::stddev) : json(nullptr)},
          {"median", field(&Summary::median)},
          {"min", field(&Summary::min)},
          {"max", field(&Summary::max)},
          {"values", values}};
}

// A summary in hyperfine's keys with the median's interval, the MAD and the outliers, the samples under
// `samplesKey`; `scale` converts the metric's unit.
json summaryJson(const BenchResult& result, std::size_t row, Metric metric, double scale,
                 const char* samplesKey = "times") {
  // The samples are scaled here, while the estimate below is made from the unscaled ones and
  // scaled as it is written. Both must use the same factor, or the listed samples would not fit
  // their own median.
  std::vector<double> scaled;
  for (const double v : samples(result, row, metric)) {
    scaled.push_back(v * scale);
  }
  const auto found = estimate(result, row, metric);
  const auto field = [&](double Summary::*member) {
    return found ? json(found->summary.*member * scale) : json(nullptr);
  };
  json out;
  out["mean"] = field(&Summary::mean);
  // One sample has no spread to estimate, so the deviation is null rather than a misleading 0.
  out["stddev"] = found && found->summary.count > 1 ? field(&Summary::stddev) : json(nullptr);
  out["median"] = field(&Summary::median);
  out["min"] = field(&Summary::min);
  out["max"] = field(&Summary::max);
  out["median_interval"] = intervalJson(found ? found->interval : std::nullopt, scale);
  // A confidence is a share and the outliers below are counts, so neither is scaled.
  out["median_interval_confidence"] = confidenceJson(found ? found->interval : std::nullopt);
  out["mad"] = field(&Summary::mad);
  const auto outliers = found ? found->outliers : Outliers{};
  out["outliers"] = {{"low_severe", outliers.lowSevere},
                     {"low_mild", outliers.lowMild},
                     {"high_mild", outliers.highMild},
                     {"high_severe", outliers.highSevere}};
  out[samplesKey] = scaled;
  return out;
}

// The mean of `field` over the measured successful runs of one edition, in seconds; none without runs.
json meanSeconds(const BenchResult& result, std::size_t row, double RunRecord::*field) {
  double sum = 0;
  std::size_t count = 0;
  for (const auto& run : result.runs) {
    // Warm-ups and failed runs are left out.
    if (run.row == row && !run.warmup && run.ok()) {
      sum += run.*field;
      ++count;
    }
  }
  // Without a run to average this gives null, avoiding a division of 0 by 0, whose NaN is no JSON
  // number.
  return count > 0 ? json(sum / static_cast<double>(count)) : json(nullptr);
}

}  // namespace

json benchJson(const BenchResult& result, const MachineContext& context, const Comparison* comparison) {
  json out = savedBenchJson(result, context);
  for (std::size_t e = 0; e < result.settings.rows.size(); ++e) {
    // The saved results are addressed by position, so they must stand in the order of
    // settings.rows. The reference lets the additions below go straight into the document.
    auto& entry = out["results"][e];
    // Merges the wall time's summary into the row's own object, beside the fields already there; a
    // key present in both takes the summary's value. The factor 1e-3 turns milliseconds into
    // seconds.
    entry.update(summaryJson(result, e, Metric::Wall, 1e-3));
    entry["user"] = meanSeconds(result, e, &RunRecord::userSeconds);
    entry["system"] = meanSeconds(result, e, &RunRecord::systemSeconds);
    json exitCodes = json::array();
    std::size_t failed = 0;
    for (const auto& run : result.runs) {
      // Each measured run counts either as a failure or as an exit code, never both: 10 runs of
      // which 2 failed give 8 codes and failed_runs 2.
      if (run.row == e && !run.warmup) {
        failed += run.ok() ? 0 : 1;
        if (run.ok()) {
          exitCodes.push_back(run.exitCode ? json(*run.exitCode) : json(nullptr));
        }
      }
    }
    entry["exit_codes"] = exitCodes;
    entry["failed_runs"] = failed;
    json phases = json::object();
    for (const auto metric : kTimeMetrics) {
      phases[std::string(metricInfo(metric).key)] = summaryJson(result, e, metric, 1e-3);
    }
    entry["phases"] = phases;
    // Its samples go under "values", since "times" would not suit a size.
    entry["peak_rss_kib"] = summaryJson(result, e, Metric::PeakResident, 1024, "values");
    // The key is left out entirely when the bench counted no instructions, unlike the figures
    // above, which turn null.
    if (result.settings.countsInstructions()) {
      json perEntry = json::object();
      for (const auto& phase : instructionPhases()) {
        perEntry[std::string(phase.key)] = valuesJson(instructionsPerEntry(result, e, phase.phase));
      }
      entry["instructions_per_entry"] = perEntry;
    }
  }
  json ratios = json::array();
  // Each pair becomes one object whose figures are themselves objects keyed by metric, so the five
  // maps below all carry the same keys.
  for (const auto& pair : ratioPairs(result.settings.rows)) {
    json medians = json::object();
    json intervals = json::object();
    json confidences = json::object();
    json pValues = json::object();
    json rounds = json::object();
    for (const auto metric : kComparedMetrics) {
      const std::string key(metricInfo(metric).key);
      const auto ratio = ratioEstimate(result, pair, metric);
      // A metric without an estimate keeps its key, with null figures and 0 rounds. An estimate
      // may also come without an interval or a p-value, and then just those are null.
      medians[key] = ratio ? json(ratio->median) : json(nullptr);
      intervals[key] = intervalJson(ratio ? ratio->interval : std::nullopt);
      confidences[key] = confidenceJson(ratio ? ratio->interval : std::nullopt);
      pValues[key] = ratio && ratio->pValue ? json(*ratio->pValue) : json(nullptr);
      rounds[key] = ratio ? ratio->rounds : 0;
    }
    ratios.push_back({{"kind", ratioKindName(pair.kind)},
                      {"numerator", result.settings.label(pair.numerator)},
                      {"denominator", result.settings.label(pair.denominator)},
                      {"median_ratio", medians},
                      {"interval", intervals},
                      {"interval_confidence", confidences},
                      {"p_value", pValues},
                      {"rounds", rounds}});
  }
  out["ratios"] = ratios;
  if (comparison != nullptr) {
    out["comparison"] = comparisonJson(*comparison);
  }
  return out;
}

}  // namespace suite
