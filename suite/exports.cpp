#include "suite/exports.h"

#include <cmath>
#include <limits>

#include "suite/instruction_summary.h"
#include "suite/ratios.h"
#include "suite/table.h"

namespace suite {

namespace {

using nlohmann::json;

constexpr int kSchemaVersion = 1;

// The metrics that are times, as the bench measures them; memory goes separately.
constexpr Metric kTimeMetrics[] = {Metric::Construction, Metric::Destruction, Metric::Find,
                                   Metric::Total,        Metric::Wall,        Metric::Cpu};

// A table cell: the value, or a dash when there is none.
std::string cell(std::optional<double> value, int decimals) {
  if (!value) {
    return "–";
  }
  return fixed(*value, decimals);
}

json numberOrNull(std::optional<double> value) {
  return value ? json(*value) : json(nullptr);
}

// A summary in hyperfine's keys, the samples under `samplesKey`; `scale` converts the metric's unit.
json summaryJson(const std::vector<double>& values, double scale, const char* samplesKey = "times") {
  std::vector<double> scaled;
  for (const double v : values) {
    scaled.push_back(v * scale);
  }
  const auto stats = summarize(scaled);
  json out;
  out["mean"] = numberOrNull(stats ? std::optional(stats->mean) : std::nullopt);
  out["stddev"] = numberOrNull(stats && stats->count > 1 ? std::optional(stats->stddev) : std::nullopt);
  out["median"] = numberOrNull(stats ? std::optional(stats->median) : std::nullopt);
  out["min"] = numberOrNull(stats ? std::optional(stats->min) : std::nullopt);
  out["max"] = numberOrNull(stats ? std::optional(stats->max) : std::nullopt);
  out[samplesKey] = scaled;
  return out;
}

json contextJson(const BenchResult& result, const MachineContext& context) {
  json editions = json::array();
  for (const auto& edition : result.settings.editions) {
    editions.push_back(edition.name);
  }
  json allocators = json::array();
  for (const auto allocator : result.settings.allocators) {
    allocators.push_back(info(allocator).name);
  }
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
        {"sanitized", context.sanitized}}},
      {"settings",
       {{"runs", result.settings.runs},
        {"warmup", result.settings.warmup},
        {"timeout_s", static_cast<double>(result.settings.timeout.count()) / 1000},
        {"editions", editions},
        {"allocators", allocators},
        {"count", result.settings.valgrind ? json("instructions") : json(nullptr)}}},
  };
}

json runJson(const BenchResult& result, const RunRecord& run) {
  json out = {
      {"edition", result.settings.editions[run.edition].name},
      {"allocator", info(result.settings.editions[run.edition].allocator).name},
      {"run", run.round + 1},
      {"warmup", run.warmup},
      {"ok", run.ok()},
      {"error", run.error ? json(*run.error) : json(nullptr)},
  };
  if (run.ok()) {
    out["report_ms"] = {{"total", run.phases.total},
                        {"construction", run.phases.construction},
                        {"destruction", run.phases.destruction},
                        {"find", run.phases.find}};
    out["wall_s"] = run.wallSeconds;
    out["cpu_s"] = run.cpuSeconds;
    out["peak_rss_kib"] = run.peakResidentKiB;
  }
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

}  // namespace

std::string ratioLabel(const BenchResult& result, const RatioPair& pair) {
  return std::string(result.settings.editions[pair.numerator].name) + " / " +
         std::string(result.settings.editions[pair.denominator].name);
}

json benchJson(const BenchResult& result, const MachineContext& context) {
  json results = json::array();
  for (std::size_t e = 0; e < result.settings.editions.size(); ++e) {
    const auto& edition = result.settings.editions[e];
    json entry = summaryJson(samples(result, e, Metric::Wall), 1e-3);
    entry["command"] = edition.name;
    entry["edition"] = edition.name;
    entry["family"] = edition.family;
    entry["design"] = edition.design;
    entry["allocator"] = info(edition.allocator).name;
    std::size_t failed = 0;
    for (const auto& run : result.runs) {
      failed += run.edition == e && !run.warmup && !run.ok() ? 1 : 0;
    }
    entry["failed_runs"] = failed;
    json phases = json::object();
    for (const auto metric : kTimeMetrics) {
      phases[std::string(info(metric).key)] = summaryJson(samples(result, e, metric), 1e-3);
    }
    entry["phases"] = phases;
    entry["peak_rss_kib"] = summaryJson(samples(result, e, Metric::PeakResident), 1024, "values");
    if (result.settings.valgrind) {
      json perEntry = json::object();
      for (const auto& phase : instructionPhases()) {
        perEntry[std::string(phase.key)] =
            summaryJson(instructionsPerEntry(result, e, phase.phase), 1, "values");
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
  for (const auto& pair : ratioPairs(result.settings.editions)) {
    json metrics = json::object();
    for (const auto metric : kComparedMetrics) {
      metrics[std::string(info(metric).key)] = numberOrNull(medianRatio(result, pair, metric));
    }
    ratios.push_back({{"kind", ratioKindName(pair.kind)},
                      {"numerator", result.settings.editions[pair.numerator].name},
                      {"denominator", result.settings.editions[pair.denominator].name},
                      {"median_ratio", metrics}});
  }
  return {{"schema_version", kSchemaVersion},
          {"context", contextJson(result, context)},
          {"results", results},
          {"runs", runs},
          {"ratios", ratios}};
}

json gbenchJson(const BenchResult& result, const MachineContext& context) {
  json benchmarks = json::array();
  std::size_t family = 0;
  for (std::size_t e = 0; e < result.settings.editions.size(); ++e) {
    for (const auto metric : kComparedMetrics) {
      const std::string name =
          std::string(result.settings.editions[e].name) + "/" + std::string(info(metric).key);
      std::vector<double> real;
      std::vector<double> cpu;
      for (const auto& run : result.runs) {
        if (run.edition == e && !run.warmup && run.ok()) {
          real.push_back(value(run, metric));
          // The editions run on one thread; only the whole press has a CPU time of its own.
          cpu.push_back(metric == Metric::Wall ? value(run, Metric::Cpu) : real.back());
        }
      }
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
      if (realStats && cpuStats) {
        const std::pair<const char*, double Summary::*> aggregates[] = {
            {"mean", &Summary::mean}, {"median", &Summary::median}, {"stddev", &Summary::stddev}};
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
  std::string out =
      "edition,family,design,run,warmup,ok,error,total_ms,construction_ms,destruction_ms,find_ms,wall_ms,"
      "cpu_ms,peak_rss_kib,allocator,construction_instructions,find_instructions,destruction_instructions\n";
  for (const auto& run : result.runs) {
    const auto& edition = result.settings.editions[run.edition];
    out += std::string(edition.name) + "," + std::string(edition.family) + "," + std::string(edition.design) +
           "," + std::to_string(run.round + 1) + "," + (run.warmup ? "true" : "false") + "," +
           (run.ok() ? "true" : "false") + "," + csvField(run.error.value_or(""));
    if (run.ok()) {
      out += "," + std::to_string(run.phases.total) + "," + std::to_string(run.phases.construction) + "," +
             std::to_string(run.phases.destruction) + "," + std::to_string(run.phases.find) + "," +
             fixed(run.wallSeconds * 1000, 3) + "," + fixed(run.cpuSeconds * 1000, 3) + "," +
             std::to_string(run.peakResidentKiB);
    } else {
      out += ",,,,,,,";
    }
    out += "," + std::string(info(edition.allocator).name);
    if (run.instructions) {
      out += "," + std::to_string(run.instructions->construction) + "," +
             std::to_string(run.instructions->find) + "," + std::to_string(run.instructions->destruction);
    } else {
      out += ",,,";
    }
    out += "\n";
  }
  return out;
}

std::string benchMarkdown(const BenchResult& result) {
  const auto editionCount = result.settings.editions.size();
  std::vector<std::optional<Summary>> walls;
  double fastest = std::numeric_limits<double>::infinity();
  const Summary* fastestSummary = nullptr;
  for (std::size_t e = 0; e < editionCount; ++e) {
    walls.push_back(summary(result, e, Metric::Wall));
  }
  for (const auto& wall : walls) {
    if (wall && wall->mean < fastest) {
      fastest = wall->mean;
      fastestSummary = &*wall;
    }
  }
  std::string out = "| Command | Mean [ms] | Min [ms] | Max [ms] | Relative |\n|:---|---:|---:|---:|---:|\n";
  for (std::size_t e = 0; e < editionCount; ++e) {
    out += "| `" + std::string(result.settings.editions[e].name) + "` | ";
    const auto& wall = walls[e];
    if (!wall) {
      out += "no successful run | | | |\n";
      continue;
    }
    out += fixed(wall->mean, 1) + " ± " + fixed(wall->stddev, 1) + " | " + fixed(wall->min, 1) + " | " +
           fixed(wall->max, 1) + " | ";
    if (&*wall == fastestSummary) {
      out += "1.00 |\n";
      continue;
    }
    // The relative error of a quotient, as hyperfine propagates it.
    const double relative = wall->mean / fastest;
    const double spread =
        relative * std::hypot(wall->stddev / wall->mean, fastestSummary->stddev / fastestSummary->mean);
    out += fixed(relative, 2) + " ± " + fixed(spread, 2) + " |\n";
  }

  out += "\n| Edition | Allocator |";
  std::string rule = "|:---|:---|";
  for (const auto metric : kComparedMetrics) {
    out += " " + std::string(info(metric).label) + " [ms] |";
    rule += "---:|";
  }
  out += " Peak RSS [MiB] |\n" + rule + "---:|\n";
  for (std::size_t e = 0; e < editionCount; ++e) {
    out += "| `" + std::string(result.settings.editions[e].name) + "` | " +
           std::string(info(result.settings.editions[e].allocator).name) + " |";
    for (const auto metric : kComparedMetrics) {
      const auto stats = summary(result, e, metric);
      out += " ";
      out += cell(stats ? std::optional(stats->median) : std::nullopt, 1);
      out += " |";
    }
    const auto memory = summary(result, e, Metric::PeakResident);
    out += " ";
    out += cell(memory ? std::optional(memory->median) : std::nullopt, 1);
    out += " |\n";
  }

  const auto pairs = ratioPairs(result.settings.editions);
  if (!pairs.empty()) {
    out += "\n| Ratio (median) | Compares |";
    rule = "|:---|:---|";
    for (const auto metric : kComparedMetrics) {
      out += " " + std::string(info(metric).label) + " |";
      rule += "---:|";
    }
    out += "\n" + rule + "\n";
    for (const auto& pair : pairs) {
      out += "| " + ratioLabel(result, pair) + " | " + std::string(ratioKindName(pair.kind)) + " |";
      for (const auto metric : kComparedMetrics) {
        const auto ratio = medianRatio(result, pair, metric);
        out += " ";
        out += cell(ratio, 2);
        out += " |";
      }
      out += "\n";
    }
  }
  return out;
}

}  // namespace suite
