/*
 * Turns a finished bench into four forms: a JSON export with hyperfine's keys, JSON in Google
 * Benchmark's layout, a CSV line for each run, and Markdown tables. The edition index ties them
 * together: it picks the label and settings of an edition and selects its runs. Summaries and
 * estimates arrive in milliseconds and MiB, while the raw runs hold seconds and KiB, so units are
 * converted here on the way out. The bench is read and not changed, and a figure that could not be
 * computed becomes null, an empty field or a dash instead of a zero.
 */
#include "suite/exports.h"

#include <cmath>
#include <limits>

#include "suite/estimates.h"
#include "suite/instruction_summary.h"
#include "suite/ratios.h"
#include "suite/table.h"

namespace suite {

namespace {

using nlohmann::json;

constexpr int kSchemaVersion = 2;

// The metrics that are times, as the bench measures them; memory goes separately.
constexpr Metric kTimeMetrics[] = {Metric::Construction, Metric::Destruction, Metric::Find,
                                   Metric::Total,        Metric::Wall,        Metric::Cpu};

// The scale applies to both ends, so an interval stays in the same unit as the median beside it.
json intervalJson(const std::optional<Interval>& interval, double scale = 1) {
  return interval ? json::array({interval->low * scale, interval->high * scale}) : json(nullptr);
}

// The summary of plain values, in hyperfine's keys, the values under "values".
json valuesJson(const std::vector<double>& values) {
  const auto stats = summarize(values);
  // Takes a pointer to the member so that one null check serves every statistic.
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
json summaryJson(const BenchResult& result, std::size_t edition, Metric metric, double scale,
                 const char* samplesKey = "times") {
  // Samples and statistics are multiplied by the same factor separately. That is sound because
  // mean, deviation, median, extremes and MAD all scale linearly with a positive factor.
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
  // One run has no spread to speak of, so null is written, where a 0 would read as perfect
  // repeatability.
  out["stddev"] = found && found->summary.count > 1 ? field(&Summary::stddev) : json(nullptr);
  out["median"] = field(&Summary::median);
  out["min"] = field(&Summary::min);
  out["max"] = field(&Summary::max);
  // An estimate can exist without an interval, so this may be null beside a valid median.
  out["median_interval"] = intervalJson(found ? found->interval : std::nullopt, scale);
  out["mad"] = field(&Summary::mad);
  // These are counts of samples, so the scale is not applied; without an estimate they are zeros,
  // not null.
  const auto outliers = found ? found->outliers : Outliers{};
  out["outliers"] = {{"low_severe", outliers.lowSevere},
                     {"low_mild", outliers.lowMild},
                     {"high_mild", outliers.highMild},
                     {"high_severe", outliers.highSevere}};
  out[samplesKey] = scaled;
  return out;
}

json contextJson(const BenchResult& result, const MachineContext& context) {
  // Labels are listed in the order of the edition index, the same order in which benchJson writes
  // its results.
  json editions = json::array();
  for (std::size_t e = 0; e < result.settings.editions.size(); ++e) {
    editions.push_back(result.settings.label(e));
  }
  const auto& settings = result.settings;
  json allocators = json::array();
  for (const auto allocator : result.settings.allocators) {
    allocators.push_back(info(allocator).name);
  }
  // The timeout is divided as a double, so a count of 1500 becomes 1.5 and not 1. Optional
  // settings are written as null instead of being left out, so the set of keys does not depend on
  // how the bench was run.
  return {
      {"date", context.date},
      {"machine",
       {{"host_name", context.hostName},
        {"cpu_model", context.cpuModel},
        {"logical_cpus", context.logicalCpus},
        {"cpu_mhz", context.cpuMhz},
        {"scaling_governor", context.scalingGovernor},
        {"load_average", context.loadAverage},
        {"kernel", context.kernel},
        {"operating_system", context.operatingSystem}}},
      {"build",
       {{"vantrel_version", context.vantrelVersion},
        {"compiler", context.compiler},
        {"build_type", context.buildType},
        {"sanitized", context.sanitized},
        {"ld_preload", context.ldPreload}}},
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
        {"count", settings.valgrind ? json("instructions") : json(nullptr)}}},
      {"warnings", context.warnings},
  };
}

json runJson(const BenchResult& result, const RunRecord& run) {
  // These keys are present for failed runs too, with error and exit_code null when unset. Rounds
  // count from 0 inside the program and from 1 in the export, as in the CSV.
  json out = {
      {"command", result.settings.label(run.edition)},
      {"edition", result.settings.editions[run.edition].programName()},
      {"allocator", info(result.settings.editions[run.edition].allocator).name},
      {"run", run.round + 1},
      {"warmup", run.warmup},
      {"ok", run.ok()},
      {"error", run.error ? json(*run.error) : json(nullptr)},
      {"exit_code", run.exitCode ? json(*run.exitCode) : json(nullptr)},
      {"start_s", run.startSeconds},
  };
  // A failed run leaves these keys out entirely, so a reader has to check ok before looking for a
  // time. The values keep the units of the record, which the key names carry: no scale is applied
  // here, unlike in summaryJson.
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
  // Depends on the counts being there and not on ok. The phase names come from instructionPhases,
  // the list benchJson also uses for its counts per entry, so the two places share their keys.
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

std::string csvField(const std::string& text) {
  // Quotes are added just where a comma, a quote or a line break would split the field, and inner
  // quotes are doubled: a "b", c becomes "a ""b"", c".
  if (text.find_first_of(",\"\r\n") == std::string::npos) {
    return text;
  }
  std::string out = "\"";
  for (const char c : text) {
    out += c;
    if (c == '"') {
      out += '"';
    }
  }
  return out + "\"";
}

std::string ratioKindName(RatioKind kind) {
  // There is no default case, so a compiler that checks switches over enums can point out a new
  // kind left without a name. These names appear both in the JSON and in the Markdown, so a change
  // here reaches both.
  switch (kind) {
    case RatioKind::Design:
      return "design";
    case RatioKind::Family:
      return "family";
    case RatioKind::Repeat:
      return "repeat";
    case RatioKind::Allocator:
      return "allocator";
  }
  return {};
}

// The mean of `field` over the measured successful runs of one edition, in seconds; none without runs.
json meanSeconds(const BenchResult& result, std::size_t edition, double RunRecord::*field) {
  // User and system time are averaged directly from the runs, in the seconds they are recorded in.
  // The count is tested at the end because dividing by zero runs would give NaN, which JSON cannot
  // hold.
  double sum = 0;
  std::size_t count = 0;
  for (const auto& run : result.runs) {
    if (run.edition == edition && !run.warmup && run.ok()) {
      sum += run.*field;
      ++count;
    }
  }
  return count > 0 ? json(sum / static_cast<double>(count)) : json(nullptr);
}

}  // namespace

std::string ratioLabel(const BenchResult& result, const RatioPair& pair) {
  return result.settings.label(pair.numerator) + " / " + result.settings.label(pair.denominator);
}

json benchJson(const BenchResult& result, const MachineContext& context) {
  json results = json::array();
  for (std::size_t e = 0; e < result.settings.editions.size(); ++e) {
    const auto& edition = result.settings.editions[e];
    // The wall time summary forms the entry itself, with 1e-3 turning milliseconds into
    // hyperfine's seconds; the keys below are added to that same object and must not reuse one of
    // its names.
    json entry = summaryJson(result, e, Metric::Wall, 1e-3);
    entry["command"] = result.settings.label(e);
    entry["user"] = meanSeconds(result, e, &RunRecord::userSeconds);
    entry["system"] = meanSeconds(result, e, &RunRecord::systemSeconds);
    json exitCodes = json::array();
    std::size_t failed = 0;
    // Warmup runs count neither as failed nor as successful. A failed run raises the count but
    // adds no exit code, so with 10 measured runs and 2 failures, exit_codes has 8 entries and
    // failed_runs is 2.
    for (const auto& run : result.runs) {
      if (run.edition == e && !run.warmup) {
        failed += run.ok() ? 0 : 1;
        if (run.ok()) {
          exitCodes.push_back(run.exitCode ? json(*run.exitCode) : json(nullptr));
        }
      }
    }
    entry["exit_codes"] = exitCodes;
    entry["edition"] = edition.programName();
    entry["family"] = edition.family;
    entry["design"] = edition.design;
    entry["allocator"] = info(edition.allocator).name;
    entry["failed_runs"] = failed;
    json phases = json::object();
    // Wall time appears here again, beside its copy at the top of the entry, so that a reader can
    // look up any of the time metrics in one place.
    for (const auto metric : kTimeMetrics) {
      phases[std::string(info(metric).key)] = summaryJson(result, e, metric, 1e-3);
    }
    entry["phases"] = phases;
    // The factor 1024 turns MiB into the KiB that the key promises. The samples go under values
    // because they are not times.
    entry["peak_rss_kib"] = summaryJson(result, e, Metric::PeakResident, 1024, "values");
    // Without valgrind both keys are absent, not null. The entry count goes along so that the
    // figures per entry can be turned back into totals.
    if (result.settings.valgrind) {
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
  // Includes warmup and failed runs, which the summaries above leave out, so the warmup and ok
  // fields must be checked before recomputing anything from this list.
  for (const auto& run : result.runs) {
    runs.push_back(runJson(result, run));
  }
  json ratios = json::array();
  for (const auto& pair : ratioPairs(result.settings.editions)) {
    json medians = json::object();
    json intervals = json::object();
    json pValues = json::object();
    json rounds = json::object();
    // Each of the four objects gets a key for each compared metric even when there is no estimate:
    // then the ratio, interval and p-value are null and the rounds 0. A ratio can also be present
    // while its interval or p-value is not.
    for (const auto metric : kComparedMetrics) {
      const std::string key(info(metric).key);
      const auto ratio = ratioEstimate(result, pair, metric);
      medians[key] = ratio ? json(ratio->median) : json(nullptr);
      intervals[key] = intervalJson(ratio ? ratio->interval : std::nullopt);
      pValues[key] = ratio && ratio->pValue ? json(*ratio->pValue) : json(nullptr);
      rounds[key] = ratio ? ratio->rounds : 0;
    }
    ratios.push_back({{"kind", ratioKindName(pair.kind)},
                      {"numerator", result.settings.label(pair.numerator)},
                      {"denominator", result.settings.label(pair.denominator)},
                      {"median_ratio", medians},
                      {"interval", intervals},
                      {"p_value", pValues},
                      {"rounds", rounds}});
  }
  return {{"schema_version", kSchemaVersion},
          {"context", contextJson(result, context)},
          {"results", results},
          {"runs", runs},
          {"ratios", ratios}};
}

json gbenchJson(const BenchResult& result, const MachineContext& context) {
  json benchmarks = json::array();
  // Numbers the pairs of edition and metric in the order they are written. It advances even when a
  // pair has no successful run, so a family's index depends on its position and not on which runs
  // failed.
  std::size_t family = 0;
  for (std::size_t e = 0; e < result.settings.editions.size(); ++e) {
    for (const auto metric : kComparedMetrics) {
      const std::string name = result.settings.label(e) + "/" + std::string(info(metric).key);
      // Filled together, so that real[i] and cpu[i] belong to the same run.
      std::vector<double> real;
      std::vector<double> cpu;
      for (const auto& run : result.runs) {
        if (run.edition == e && !run.warmup && run.ok()) {
          real.push_back(value(run, metric));
          // The editions run on one thread; only the whole press has a CPU time of its own.
          cpu.push_back(metric == Metric::Wall ? value(run, Metric::Cpu) : real.back());
        }
      }
      // Captures by reference, so it must be called after the samples are gathered, for
      // repetitions to be right, and before family is advanced.
      const auto base = [&](const std::string& entryName, std::string_view runType) {
        return json{{"name", entryName},
                    {"family_index", family},
                    {"per_family_instance_index", 0},
                    {"run_name", name},
                    {"run_type", runType},
                    {"repetitions", real.size()},
                    {"threads", 1},
                    {"time_unit", "ms"},
                    {"label", "allocator: " + std::string(info(result.settings.editions[e].allocator).name)}};
      };
      // The index counts successful measured runs, not rounds: when the second of three fails, the
      // first and third get 0 and 1.
      for (std::size_t i = 0; i < real.size(); ++i) {
        json entry = base(name, "iteration");
        entry["repetition_index"] = i;
        entry["iterations"] = 1;
        entry["real_time"] = real[i];
        entry["cpu_time"] = cpu[i];
        benchmarks.push_back(entry);
      }
      const auto realStats = summarize(real);
      const auto cpuStats = summarize(cpu);
      // With no successful run there are no samples to summarize, and the family then has no
      // entries at all.
      if (realStats && cpuStats) {
        const std::pair<const char*, double Summary::*> aggregates[] = {
            {"mean", &Summary::mean}, {"median", &Summary::median}, {"stddev", &Summary::stddev}};
        // The aggregate's name is appended to the run name, as in label/key_mean, while run_name
        // stays without it, which lets a reader group the aggregates with their iterations.
        for (const auto& [aggregate, field] : aggregates) {
          json entry = base(name + "_" + aggregate, "aggregate");
          entry["aggregate_name"] = aggregate;
          entry["aggregate_unit"] = "time";
          entry["iterations"] = real.size();
          entry["real_time"] = (*realStats).*field;
          entry["cpu_time"] = (*cpuStats).*field;
          benchmarks.push_back(entry);
        }
      }
      ++family;
    }
  }
  // Scaling counts as enabled when a governor is known and is not performance; an empty governor
  // means the kernel offers no scaling. Any build type other than Debug is reported as release,
  // and the clock rate is rounded to whole MHz.
  return {
      {"context",
       {{"date", context.date},
        {"host_name", context.hostName},
        {"executable", "vantrel"},
        {"num_cpus", context.logicalCpus},
        {"mhz_per_cpu", static_cast<long>(std::lround(context.cpuMhz))},
        {"cpu_scaling_enabled", !context.scalingGovernor.empty() && context.scalingGovernor != "performance"},
        {"caches", json::array()},
        {"load_avg", context.loadAverage},
        {"library_build_type", context.buildType == "Debug" ? "debug" : "release"}}},
      {"benchmarks", benchmarks}};
}

std::string benchCsv(const BenchResult& result) {
  // The column order is fixed here and has to match the order in which the fields are pushed
  // below, 22 in all.
  std::string out =
      "edition,family,design,run,warmup,ok,error,total_ms,construction_ms,destruction_ms,find_ms,wall_ms,"
      "cpu_ms,peak_rss_kib,user_ms,system_ms,exit_code,start_s,allocator,construction_instructions,find_"
      "instructions,destruction_instructions\n";
  for (const auto& run : result.runs) {
    const auto& edition = result.settings.editions[run.edition];
    // The label and the error are quoted where needed. The family, design and allocator names go
    // in as they are, so they must hold no comma, quote or line break.
    std::vector<std::string> fields{csvField(result.settings.label(run.edition)),
                                    std::string(edition.family),
                                    std::string(edition.design),
                                    std::to_string(run.round + 1),
                                    run.warmup ? "true" : "false",
                                    run.ok() ? "true" : "false",
                                    csvField(run.error.value_or(""))};
    if (run.ok()) {
      fields.insert(fields.end(), {std::to_string(run.phases.total), std::to_string(run.phases.construction),
                                   std::to_string(run.phases.destruction), std::to_string(run.phases.find),
                                   fixed(run.wallSeconds * 1000, 3), fixed(run.cpuSeconds * 1000, 3),
                                   std::to_string(run.peakResidentKiB), fixed(run.userSeconds * 1000, 3),
                                   fixed(run.systemSeconds * 1000, 3)});
    } else {
      // Nine empty fields stand in for the nine measurements above, so the later columns stay
      // under their headings. A measurement added there needs this number raised too.
      fields.resize(fields.size() + 9);
    }
    fields.push_back(run.exitCode ? std::to_string(*run.exitCode) : std::string());
    fields.push_back(fixed(run.startSeconds, 3));
    fields.push_back(std::string(info(edition.allocator).name));
    // The order follows the header, where find comes before destruction; among the millisecond
    // columns it is the other way round.
    for (const auto phase :
         {InstructionPhase::Construction, InstructionPhase::Find, InstructionPhase::Destruction}) {
      fields.push_back(run.instructions ? std::to_string(instructions(*run.instructions, phase))
                                        : std::string());
    }
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (i > 0) {
        out += ',';
      }
      out += fields[i];
    }
    out += '\n';
  }
  return out;
}

std::string benchMarkdown(const BenchResult& result) {
  const auto editionCount = result.settings.editions.size();
  // Filled completely before the next loop takes a pointer into it, since a push_back that
  // reallocates would leave fastestSummary dangling.
  std::vector<std::optional<Summary>> walls;
  double fastest = std::numeric_limits<double>::infinity();
  const Summary* fastestSummary = nullptr;
  for (std::size_t e = 0; e < editionCount; ++e) {
    walls.push_back(summary(result, e, Metric::Wall));
  }
  for (const auto& wall : walls) {
    // The strict comparison keeps the first of several equal means. When no edition has a
    // successful run the pointer stays null, but then each row below leaves before using it.
    if (wall && wall->mean < fastest) {
      fastest = wall->mean;
      fastestSummary = &*wall;
    }
  }
  std::string out = "| Command | Mean [ms] | Min [ms] | Max [ms] | Relative |\n|:---|---:|---:|---:|---:|\n";
  for (std::size_t e = 0; e < editionCount; ++e) {
    out += "| `" + result.settings.label(e) + "` | ";
    const auto& wall = walls[e];
    if (!wall) {
      out += "no successful run | | | |\n";
      continue;
    }
    out += measureText(wall->mean) + " ± " + measureText(wall->stddev) + " | " + measureText(wall->min) +
           " | " + measureText(wall->max) + " | ";
    // Compared by address, not by value, so exactly one row is the reference; another edition with
    // the same mean still gets its ratio with a spread.
    if (&*wall == fastestSummary) {
      out += "1.00 |\n";
      continue;
    }
    // The relative error of a quotient, as hyperfine propagates it.
    const double relative = wall->mean / fastest;
    // With 30 ± 3 against a fastest of 20 ± 1, the ratio is 1.5, the relative errors are 0.1 and
    // 0.05, their root sum of squares is 0.112, and the spread is about 0.17.
    const double spread =
        relative * std::hypot(wall->stddev / wall->mean, fastestSummary->stddev / fastestSummary->mean);
    out += ratioText(relative) + " ± " + ratioText(spread) + " |\n";
  }

  out += "\n| Edition | Allocator |";
  // Grows along with the header, one cell per metric, because a Markdown table needs as many cells
  // in the rule as in the heading.
  std::string rule = "|:---|:---|";
  for (const auto metric : kComparedMetrics) {
    out += ' ';
    out += info(metric).label;
    out += " [ms] |";
    rule += "---:|";
  }
  out += " Peak RSS [MiB] |\n" + rule + "---:|\n";
  // Shows the median, where the first table shows the mean, so the two can differ for the same
  // edition. The interval is left off when the estimate has none.
  const auto withInterval = [](const std::optional<Estimate>& found) {
    if (!found) {
      return std::string("–");
    }
    const auto& interval = found->interval;
    std::string text = measureText(found->summary.median);
    if (interval) {
      text += ' ';
      text += intervalWithConfidence(*interval, measureText);
    }
    return text;
  };
  for (std::size_t e = 0; e < editionCount; ++e) {
    out += "| `" + result.settings.label(e) + "` | " +
           std::string(info(result.settings.editions[e].allocator).name) + " |";
    for (const auto metric : kComparedMetrics) {
      out += ' ';
      out += withInterval(estimate(result, e, metric));
      out += " |";
    }
    out += ' ';
    out += withInterval(estimate(result, e, Metric::PeakResident));
    out += " |\n";
  }

  const auto pairs = ratioPairs(result.settings.editions);
  // With no pair to compare, the heading is left out as well, so no empty table is printed.
  if (!pairs.empty()) {
    out +=
        "\n| Ratio (median of the per-round ratios) | Compares | Metric | Ratio [95% CI] | p |\n"
        "|:---|:---|:---|:---|---:|\n";
    for (const auto& pair : pairs) {
      for (const auto metric : kComparedMetrics) {
        out += "| " + ratioLabel(result, pair) + " | " + ratioKindName(pair.kind) + " | " +
               std::string(info(metric).label) + " | ";
        const auto ratio = ratioEstimate(result, pair, metric);
        // The row is kept with dashes, so a missing ratio can be seen and the table has the same
        // metrics for each pair.
        if (!ratio) {
          out += "– | – |\n";
          continue;
        }
        out +=
            ratioWithInterval(*ratio) + " | " + (ratio->pValue ? pValueText(*ratio->pValue) : "–") + " |\n";
      }
    }
  }
  return out;
}

}  // namespace suite
