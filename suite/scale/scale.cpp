#include "suite/scale/scale.h"

#include <algorithm>
#include <cassert>

#include "suite/system/process.h"
#include "suite/stats/statistics.h"
#include "suite/util/table.h"

namespace suite {

namespace {

using nlohmann::json;

constexpr std::array<ScalePhaseInfo, 3> kPhases{{
    {ScalePhase::Construction, "FillTree", "construction", "Construction"},
    {ScalePhase::MissedSearch, "FindPathMiss", "missed_search", "Missed search"},
    {ScalePhase::Destruction, "ResetRoot", "destruction", "Destruction"},
}};

std::string benchmarkName(ScalePhase phase, long budget) {
  return std::string(info(phase).benchmark) + "/" + std::to_string(budget);
}

std::string lastLine(const std::string& text) {
  const auto end = text.find_last_not_of("\r\n");
  if (end == std::string::npos) {
    return {};
  }
  const auto begin = text.rfind('\n', end);
  return text.substr(begin == std::string::npos ? 0 : begin + 1,
                     end + 1 - (begin == std::string::npos ? 0 : begin + 1));
}

// Runs one benchmark of `program` in a process of its own.
void measure(const ScaleSettings& settings, const std::filesystem::path& program, ScalePoint& point) {
  const auto name = benchmarkName(point.phase, point.budget);
  std::vector<std::string> arguments{"--benchmark_filter=^" + name + "$", "--benchmark_format=json"};
  if (!settings.minTime.empty()) {
    arguments.push_back("--benchmark_min_time=" + settings.minTime);
  }
  if (settings.repetitions > 1) {
    arguments.push_back("--benchmark_repetitions=" + std::to_string(settings.repetitions));
  }
  auto started = Process::start(program.string(), arguments);
  if (auto* cause = std::get_if<std::string>(&started)) {
    point.error = *cause;
    return;
  }
  auto& process = std::get<Process>(started);
  const auto deadline = Clock::now() + settings.timeout;
  std::string output;
  std::string line;
  for (;;) {
    const auto status = process.readLine(line, deadline);
    if (status == Process::ReadStatus::Line) {
      output += line + "\n";
      continue;
    }
    if (status == Process::ReadStatus::Timeout) {
      point.error =
          "timed out after " + fixed(static_cast<double>(settings.timeout.count()) / 1000, 0) + " s";
    } else if (status == Process::ReadStatus::Overlong) {
      point.error = "printed an overlong line";
    }
    break;
  }
  auto exit = point.error ? std::optional(process.kill()) : process.wait(deadline);
  if (!exit) {
    exit = process.kill();
    point.error = "did not end within the time limit";
  }
  if (!point.error && !exit->exitedNormally()) {
    point.error = exit->describe();
  }
  if (point.error) {
    const auto errorLine = lastLine(process.errorOutput());
    if (!errorLine.empty()) {
      *point.error += "; its last error output: " + errorLine;
    }
    return;
  }
  point.error = readBenchmarkOutput(output, name, point);
  point.peakResidentKiB = exit->usage.ru_maxrss;
}

json numberOrNull(std::optional<double> value) {
  return value ? json(*value) : json(nullptr);
}

}  // namespace

std::span<const ScalePhaseInfo> scalePhases() {
  return kPhases;
}

const ScalePhaseInfo& info(ScalePhase phase) {
  const auto it = std::ranges::find(kPhases, phase, &ScalePhaseInfo::phase);
  assert(it != kPhases.end());
  return *it;
}

bool ScaleResult::anyFailed() const {
  return std::ranges::any_of(points, [](const ScalePoint& point) { return !point.ok(); });
}

const ScalePoint* ScaleResult::find(std::size_t edition, ScalePhase phase, long budget) const {
  const auto it = std::ranges::find_if(points, [&](const ScalePoint& point) {
    return point.edition == edition && point.phase == phase && point.budget == budget;
  });
  return it == points.end() ? nullptr : &*it;
}

std::optional<double> bytesPerEntry(const ScaleResult& result, std::size_t edition, long budget) {
  const auto smallest = std::ranges::min(kScaleBudgets);
  if (budget == smallest) {
    return std::nullopt;
  }
  const auto* base = result.find(edition, ScalePhase::Construction, smallest);
  const auto* point = result.find(edition, ScalePhase::Construction, budget);
  if (base == nullptr || point == nullptr || !base->ok() || !point->ok() || point->entries <= base->entries) {
    return std::nullopt;
  }
  return static_cast<double>(point->peakResidentKiB - base->peakResidentKiB) * 1024 /
         (point->entries - base->entries);
}

std::optional<std::string> readBenchmarkOutput(std::string_view output, std::string_view name,
                                               ScalePoint& point) {
  const json parsed = json::parse(output, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object() || !parsed.contains("benchmarks") ||
      !parsed["benchmarks"].is_array()) {
    return std::string("printed what is not Google Benchmark's JSON");
  }
  std::vector<double> nsPerEntry;
  std::vector<double> entries;
  for (const auto& benchmark : parsed["benchmarks"]) {
    if (!benchmark.is_object() || benchmark.value("run_name", benchmark.value("name", "")) != name ||
        benchmark.value("run_type", "iteration") != "iteration") {
      continue;
    }
    if (benchmark.value("error_occurred", false)) {
      return "reported an error: " + benchmark.value("error_message", std::string("no cause given"));
    }
    const auto ns = benchmark.find("ns_per_entry");
    const auto made = benchmark.find("entries");
    if (ns == benchmark.end() || !ns->is_number() || made == benchmark.end() || !made->is_number()) {
      return "has no counters entries and ns_per_entry in " + std::string(name);
    }
    nsPerEntry.push_back(ns->get<double>());
    entries.push_back(made->get<double>());
  }
  if (nsPerEntry.empty()) {
    return "has no benchmark " + std::string(name);
  }
  // Repetitions, when the program makes them, count by their median.
  point.nsPerEntry = *median(nsPerEntry);
  point.entries = *median(entries);
  return std::nullopt;
}

ScaleResult runScale(const ScaleSettings& settings, const ScaleObserver& onProgress) {
  ScaleResult result{settings, {}};
  const std::size_t total = kScaleBudgets.size() * kPhases.size() * settings.editions.size();
  for (const long budget : kScaleBudgets) {
    for (const auto& phase : kPhases) {
      for (std::size_t e = 0; e < settings.editions.size(); ++e) {
        const auto program = settings.benchDir / (std::string(settings.editions[e].programName()) + "-bench");
        if (onProgress) {
          onProgress(result.points.size(), total,
                     std::string(settings.editions[e].name) + " " + benchmarkName(phase.phase, budget));
        }
        ScalePoint point;
        point.edition = e;
        point.phase = phase.phase;
        point.budget = budget;
        std::error_code error;
        if (!std::filesystem::exists(program, error)) {
          point.error = "no microbenchmark program " + program.string();
        } else {
          measure(settings, program, point);
        }
        result.points.push_back(std::move(point));
      }
    }
  }
  if (onProgress) {
    onProgress(total, total, {});
  }
  return result;
}

std::string scaleSummary(const ScaleResult& result) {
  std::string out =
      "vantrel scale: cost per entry against the tree's budget, each figure from a process of its own\n\n";
  std::vector<std::string> header{"Edition", "Phase"};
  std::vector<Align> alignment{Align::Left, Align::Left};
  for (const long budget : kScaleBudgets) {
    header.push_back(std::to_string(budget));
    alignment.push_back(Align::Right);
  }
  Table table(header, alignment);
  for (std::size_t e = 0; e < result.settings.editions.size(); ++e) {
    bool first = true;
    for (const auto& phase : kPhases) {
      std::vector<std::string> row{first ? std::string(result.settings.editions[e].name) : std::string(),
                                   std::string(phase.label) + " [ns/entry]"};
      first = false;
      for (const long budget : kScaleBudgets) {
        const auto* point = result.find(e, phase.phase, budget);
        row.push_back(point != nullptr && point->ok() ? fixed(point->nsPerEntry, 1) : "–");
      }
      table.addRow(row);
    }
    std::vector<std::string> memory{{}, "Memory [B/entry]"};
    for (const long budget : kScaleBudgets) {
      const auto bytes = bytesPerEntry(result, e, budget);
      memory.push_back(bytes ? fixed(*bytes, 1) : "–");
    }
    table.addRow(memory);
  }
  out += table.render();
  out +=
      "\nMemory per entry: the growth of the construction process's peak resident memory over the smallest\n"
      "budget's, divided by the entries made beyond it.\n";
  std::string failures;
  for (const auto& point : result.points) {
    if (!point.ok()) {
      failures += "  " + std::string(result.settings.editions[point.edition].name) + " " +
                  benchmarkName(point.phase, point.budget) + ": " + *point.error + "\n";
    }
  }
  if (!failures.empty()) {
    out += "\nFailed:\n" + failures;
  }
  return out;
}

json scaleJson(const ScaleResult& result, const MachineContext& context) {
  json editions = json::array();
  for (std::size_t e = 0; e < result.settings.editions.size(); ++e) {
    const auto& edition = result.settings.editions[e];
    json phases = json::object();
    for (const auto& phase : kPhases) {
      json points = json::array();
      for (const long budget : kScaleBudgets) {
        const auto* point = result.find(e, phase.phase, budget);
        json entry = {{"budget", budget}, {"ok", point != nullptr && point->ok()}};
        if (point != nullptr && point->ok()) {
          entry["entries"] = point->entries;
          entry["ns_per_entry"] = point->nsPerEntry;
          entry["peak_rss_kib"] = point->peakResidentKiB;
          entry["error"] = nullptr;
        } else {
          entry["error"] = point != nullptr ? json(*point->error) : json("not run");
        }
        points.push_back(entry);
      }
      phases[std::string(phase.key)] = points;
    }
    json memory = json::array();
    for (const long budget : kScaleBudgets) {
      memory.push_back({{"budget", budget}, {"bytes", numberOrNull(bytesPerEntry(result, e, budget))}});
    }
    editions.push_back({{"edition", edition.name},
                        {"family", edition.family},
                        {"design", edition.design},
                        {"program", std::string(edition.programName()) + "-bench"},
                        {"phases", phases},
                        {"bytes_per_entry", memory}});
  }
  return {{"schema_version", 1},
          {"context",
           {{"date", context.date},
            {"machine",
             {{"host_name", context.hostName},
              {"cpu_model", context.cpuModel},
              {"logical_cpus", context.logicalCpus},
              {"scaling_governor", context.scalingGovernor},
              {"load_average", context.loadAverage},
              {"kernel", context.kernel}}},
            {"build",
             {{"vantrel_version", context.vantrelVersion},
              {"compiler", context.compiler},
              {"build_type", context.buildType},
              {"sanitized", context.sanitized}}},
            {"budgets", kScaleBudgets},
            {"benchmark_min_time",
             result.settings.minTime.empty() ? json(nullptr) : json(result.settings.minTime)},
            {"repetitions", result.settings.repetitions}}},
          {"editions", editions}};
}

}  // namespace suite
