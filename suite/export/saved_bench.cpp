/*
 * Rebuilds a bench's result, settings and machine context from its JSON export, without running
 * anything. The path goes from file to parsed JSON, then through a check of the schema version to
 * the context, the settings, the result rows and last the runs. That order matters: a run names
 * its command, which is looked up among the rows already restored. The helpers throw on missing
 * keys, wrong types or unknown names, and readSavedBench turns those exceptions into the message
 * its caller gets in place of a bench.
 */
#include "suite/export/saved_bench.h"

#include <array>
#include <cmath>
#include <fstream>
#include <stdexcept>

namespace suite {

namespace {

// The export version that this reader renders: bench_json.cpp's.
constexpr int kBenchSchemaVersion = 3;

using nlohmann::json;

// Keys read with at() are required. "added" and "entries_per_run" may be absent, which leaves
// false and the default that Edition itself sets.
BenchRow savedRow(const json& row) {
  Edition edition{row.at("edition").get<std::string>(), row.at("family").get<std::string>(),
                  row.at("design").get<std::string>(), ReportFormat::Plain};
  edition.added = row.value("added", false);
  edition.benchEntries = row.value("entries_per_run", edition.benchEntries);
  const auto allocator = findAllocator(row.at("allocator").get<std::string>());
  if (!allocator) {
    throw std::invalid_argument("unknown allocator " + row.at("allocator").dump());
  }
  return benchRow(std::move(edition), *allocator);
}

// Finds the run's row by comparing its command with each row's label, so settings.rows must be
// complete before the call. The first match wins, and a command that matches no label is refused.
RunRecord savedRun(const json& saved, const BenchSettings& settings) {
  RunRecord run;
  const auto command = saved.at("command").get<std::string>();
  std::size_t row = 0;
  while (row < settings.rows.size() && settings.label(row) != command) {
    ++row;
  }
  if (row == settings.rows.size()) {
    throw std::invalid_argument("a run of " + command + ", which is not among the results");
  }
  run.edition = row;
  // The export counts runs from 1 and the record counts rounds from 0, so run 3 becomes round 2.
  // Zero is refused because subtracting 1 from it would wrap to the largest size_t.
  const auto number = saved.at("run").get<std::size_t>();
  if (number < 1) {
    throw std::invalid_argument("a run numbered 0");
  }
  run.round = number - 1;
  run.warmup = saved.at("warmup").get<bool>();
  // The keys "error" and "exit_code" must be present, but null is accepted and leaves the field as
  // RunRecord initialises it.
  if (!saved.at("error").is_null()) {
    run.error = saved.at("error").get<std::string>();
  }
  if (!saved.at("exit_code").is_null()) {
    run.exitCode = saved.at("exit_code").get<int>();
  }
  run.startSeconds = saved.at("start_s").get<double>();
  // The measurements of a run that is not ok() are never looked at, so they may be null or absent
  // there.
  if (run.ok()) {
    const auto& report = saved.at("report_ms");
    // Filled by position, with destruction before find, unlike the named counts further down.
    run.phases = {report.at("total").get<std::uint64_t>(), report.at("construction").get<std::uint64_t>(),
                  report.at("destruction").get<std::uint64_t>(), report.at("find").get<std::uint64_t>()};
    run.wallSeconds = saved.at("wall_s").get<double>();
    run.cpuSeconds = saved.at("cpu_s").get<double>();
    run.userSeconds = saved.at("user_s").get<double>();
    run.systemSeconds = saved.at("system_s").get<double>();
    run.peakResidentKiB = saved.at("peak_rss_kib").get<long>();
  }
  // The whole "instructions" object is optional, but once present it must hold all six counts.
  if (saved.contains("instructions")) {
    const auto& counts = saved.at("instructions");
    run.instructions = InstructionCounts{
        .construction = counts.at("construction").get<std::uint64_t>(),
        .find = counts.at("find").get<std::uint64_t>(),
        .destruction = counts.at("destruction").get<std::uint64_t>(),
        .missedSearch = counts.at("missed_search").get<std::uint64_t>(),
        .missedSearchCalls = counts.at("missed_search_calls").get<std::uint64_t>(),
        .trees = counts.at("trees").get<std::uint64_t>(),
    };
  }
  return run;
}

// Every key here is required, and a load average of fewer than three numbers throws too.
MachineContext savedContext(const json& context) {
  MachineContext out;
  out.date = context.at("date").get<std::string>();
  const auto& machine = context.at("machine");
  out.hostName = machine.at("host_name").get<std::string>();
  out.cpuModel = machine.at("cpu_model").get<std::string>();
  out.logicalCpus = machine.at("logical_cpus").get<unsigned>();
  out.cpuMhz = machine.at("cpu_mhz").get<double>();
  out.scalingGovernor = machine.at("scaling_governor").get<std::string>();
  out.loadAverage = machine.at("load_average").get<std::array<double, 3>>();
  out.kernel = machine.at("kernel").get<std::string>();
  out.operatingSystem = machine.at("operating_system").get<std::string>();
  const auto& build = context.at("build");
  out.vantrelVersion = build.at("vantrel_version").get<std::string>();
  out.compiler = build.at("compiler").get<std::string>();
  out.buildType = build.at("build_type").get<std::string>();
  out.sanitized = build.at("sanitized").get<bool>();
  out.ldPreload = build.at("ld_preload").get<std::string>();
  out.warnings = context.at("warnings").get<std::vector<std::string>>();
  return out;
}

// Leaves settings.rows to readSavedBench, which fills it from the results.
BenchSettings savedSettings(const json& saved) {
  BenchSettings settings;
  settings.runs = saved.at("runs").get<std::size_t>();
  settings.warmup = saved.at("warmup").get<std::size_t>();
  settings.minRuns = saved.at("min_runs").get<std::size_t>();
  if (!saved.at("target_precision").is_null()) {
    settings.targetPrecision = saved.at("target_precision").get<double>();
  }
  // Rounded, not truncated: 1.005 s times 1000 is just under 1005 in floating point and would
  // otherwise become 1004 ms.
  settings.timeout = std::chrono::milliseconds(std::llround(saved.at("timeout_s").get<double>() * 1000));
  settings.seed = saved.at("seed").get<std::uint64_t>();
  settings.cpus = saved.at("pinned_cpus").get<std::vector<unsigned>>();
  // Cleared first, or the saved allocators would be appended to any that BenchSettings starts
  // with.
  settings.allocators.clear();
  for (const auto& name : saved.at("allocators")) {
    const auto allocator = findAllocator(name.get<std::string>());
    if (!allocator) {
      throw std::invalid_argument("unknown allocator " + name.dump());
    }
    settings.allocators.push_back(*allocator);
  }
  // Only whether "count" is null matters here; its value is not read.
  if (!saved.at("count").is_null()) {
    // Counted on the machine that ran the bench; no valgrind is started here.
    settings.instructionCounter = "valgrind";
  }
  return settings;
}

}  // namespace

std::variant<SavedBench, std::string> readSavedBench(const json& exported, const std::string& name) {
  const auto fault = [&](const std::string& what) {
    return name + " is not a vantrel bench export: " + what;
  };
  // The order of these tests matters: operator[] on a const json must not be given a missing key.
  if (!exported.is_object() || !exported.contains("schema_version") ||
      !exported["schema_version"].is_number_integer()) {
    return fault("it has no schema_version");
  }
  // Checked before any other key, so an export of version 2 is reported as such and not as lacking
  // some key.
  if (const auto version = exported["schema_version"].get<int>(); version != kBenchSchemaVersion) {
    return name + " is of schema version " + std::to_string(version) +
           ", from which this vantrel cannot render (it renders version " +
           std::to_string(kBenchSchemaVersion) + ")";
  }
  try {
    SavedBench saved;
    const auto& context = exported.at("context");
    saved.context = savedContext(context);
    auto& result = saved.result;
    result.settings = savedSettings(context.at("settings"));
    result.rounds = context.at("settings").at("rounds").get<std::size_t>();
    result.reachedPrecision = context.at("settings").at("reached_precision").get<bool>();
    for (const auto& row : exported.at("results")) {
      result.settings.rows.push_back(savedRow(row));
    }
    for (const auto& run : exported.at("runs")) {
      result.runs.push_back(savedRun(run, result.settings));
    }
    return saved;
  } catch (const json::exception& error) {
    // Covers absent keys and values of the wrong type; the handler below takes the refusals that
    // the helpers throw themselves.
    return fault(error.what());
  } catch (const std::invalid_argument& error) {
    return fault(error.what());
  }
}

std::variant<SavedBench, std::string> readSavedBenchFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    return "cannot read " + path;
  }
  // With exceptions turned off, malformed or empty input gives a discarded value, which is tested
  // next.
  const json exported = json::parse(in, nullptr, false);
  if (exported.is_discarded()) {
    return path + " is not JSON";
  }
  return readSavedBench(exported, path);
}

}  // namespace suite
