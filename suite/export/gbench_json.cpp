/*
 * Writes a bench in Google Benchmark's layout, as one document in memory or straight to a stream.
 * Both ways draw their entries from forEachEntry, which builds them one at a time and hands each
 * to a callback, so content and order agree. The streamed text is framed by hand to equal the
 * dumped document: a new top-level key or another indentation has to be made in both functions.
 */
#include "suite/export/gbench_json.h"

#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>

#include "suite/run/metrics.h"
#include "suite/util/json_text.h"

namespace suite {

using nlohmann::json;

namespace {

// Each benchmark entry in turn, the repetitions of one edition and metric followed by their aggregates.
void forEachEntry(const BenchResult& result, const std::function<void(const json&)>& take) {
  // Goes up after every pair of row and metric, whether or not the pair had runs to write, so a
  // pair's index does not depend on which runs succeeded.
  std::size_t family = 0;
  for (std::size_t e = 0; e < result.settings.rows.size(); ++e) {
    for (const auto metric : kComparedMetrics) {
      const std::string name = result.settings.label(e) + "/" + std::string(metricInfo(metric).key);
      std::vector<double> real;
      std::vector<double> cpu;
      // Both vectors are filled together, so an index means the same run in each.
      for (const auto& run : result.runs) {
        if (run.row == e && !run.warmup && run.ok()) {
          real.push_back(value(run, metric));
          // The editions run on one thread; only the whole press has a CPU time of its own.
          cpu.push_back(metric == Metric::Wall ? value(run, Metric::Cpu) : real.back());
        }
      }
      // Captures by reference and must be called after the loop above, since "repetitions" is the
      // final number of runs. The name may carry a suffix such as "_mean", while "run_name" stays
      // the plain one that ties an aggregate to its repetitions.
      const auto base = [&](const std::string& entryName, std::string_view runType) {
        return json{
            {"name", entryName},
            {"family_index", family},
            {"per_family_instance_index", 0},
            {"run_name", name},
            {"run_type", runType},
            {"repetitions", real.size()},
            {"threads", 1},
            {"time_unit", "ms"},
            {"label", "allocator: " + std::string(allocatorInfo(result.settings.rows[e].allocator).name)}};
      };
      for (std::size_t i = 0; i < real.size(); ++i) {
        json entry = base(name, "iteration");
        entry["repetition_index"] = i;
        entry["iterations"] = 1;
        entry["real_time"] = real[i];
        entry["cpu_time"] = cpu[i];
        take(entry);
      }
      const auto realStats = summarize(real);
      const auto cpuStats = summarize(cpu);
      if (realStats && cpuStats) {
        // Pointers to members let one loop read the same statistic from both summaries.
        const std::pair<const char*, double Summary::*> aggregates[] = {
            {"mean", &Summary::mean}, {"median", &Summary::median}, {"stddev", &Summary::stddev}};
        for (const auto& [aggregate, field] : aggregates) {
          json entry = base(name + "_" + aggregate, "aggregate");
          entry["aggregate_name"] = aggregate;
          entry["aggregate_unit"] = "time";
          // For an aggregate this is the number of runs behind it: 20 runs give 20 here, but 1 in
          // each of their own entries.
          entry["iterations"] = real.size();
          entry["real_time"] = (*realStats).*field;
          entry["cpu_time"] = (*cpuStats).*field;
          take(entry);
        }
      }
      ++family;
    }
  }
}

// Scaling counts as enabled under any named governor but "performance"; an empty name counts as
// none. Every build type other than "Debug" is given as "release", and 2899.6 MHz becomes 2900.
json contextJson(const MachineContext& context) {
  return {
      {"date", context.date},
      {"host_name", context.hostName},
      {"executable", "vantrel"},
      {"num_cpus", context.logicalCpus},
      {"mhz_per_cpu", static_cast<long>(std::lround(context.cpuMhz))},
      {"cpu_scaling_enabled", !context.scalingGovernor.empty() && context.scalingGovernor != "performance"},
      {"caches", json::array()},
      {"load_avg", context.loadAverage},
      {"library_build_type", context.buildType == "Debug" ? "debug" : "release"}};
}

// `value` as JSON indented by two spaces a level, written `levels` levels deep: each line after the first
// moved in by as many.
void writeNested(std::ostream& out, const json& value, int levels) {
  const auto text = dumpJson(value, 2);
  const std::string indent(static_cast<std::size_t>(2 * levels), ' ');
  std::size_t start = 0;
  // JSON escapes line feeds inside strings, so each one found here ends a line of the layout. The
  // indent goes after it, which leaves the first line to the caller's own indentation.
  for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
    out.write(text.data() + start, static_cast<std::streamsize>(end + 1 - start));
    out << indent;
    start = end + 1;
  }
  // The last line has no line feed and is written here; a value of a single line comes here whole.
  out.write(text.data() + start, static_cast<std::streamsize>(text.size() - start));
}

}  // namespace

json gbenchJson(const BenchResult& result, const MachineContext& context) {
  json benchmarks = json::array();
  forEachEntry(result, [&](const json& entry) { benchmarks.push_back(entry); });
  return {{"context", contextJson(context)}, {"benchmarks", benchmarks}};
}

void writeGbenchJson(const BenchResult& result, const MachineContext& context, std::ostream& out) {
  // As the whole document's dumpJson(..., 2) lays it out, its keys in order: benchmarks, then context.
  out << "{\n  \"benchmarks\": [";
  // The separator goes before an entry, not after it, so no comma trails the last one although the
  // number of entries is not known ahead.
  bool first = true;
  forEachEntry(result, [&](const json& entry) {
    out << (first ? "\n    " : ",\n    ");
    writeNested(out, entry, 2);
    first = false;
  });
  // Without entries the bracket closes on the line that opened it, giving [] as the dump of an
  // empty array does.
  out << (first ? "],\n" : "\n  ],\n") << "  \"context\": ";
  writeNested(out, contextJson(context), 1);
  out << "\n}\n";
}

}  // namespace suite
