#include "suite/export/saved_bench.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <istream>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

#include "suite/export/context_json.h"
#include "suite/export/json_fields.h"
#include "suite/run/metrics.h"
#include "suite/system/input_file.h"
#include "suite/util/json_text.h"
#include "suite/util/line_text.h"

namespace suite {

namespace {

using nlohmann::json;

// The export nests six levels deep (results, a row, its phases, a phase, its outliers); the rest is room
// for what a later version adds.
constexpr int kDeepestNesting = 16;

// The most milliseconds a report's 64-bit count holds; a figure beyond it is no time this bench measured.
constexpr double kLongestMillis = static_cast<double>(std::numeric_limits<std::int64_t>::max());
constexpr const char* kNotMeasured = "no time or size measured";
constexpr fields::Range kMillis{0, kLongestMillis, kNotMeasured};
constexpr fields::Range kSeconds{0, kLongestMillis / 1000, kNotMeasured};
constexpr fields::Range kKibibytes{0, static_cast<double>(std::numeric_limits<long>::max()), kNotMeasured};

// Seconds whose milliseconds a 64-bit count holds, with room for the rounding.
constexpr fields::Range kTimeout{0, 9e15, kNotMeasured};

// An allocator by its name.
struct AllocatorName {
  json write(Allocator allocator) const { return allocatorInfo(allocator).name; }
  void read(const json& value, const std::string& name, Allocator& out) const {
    const auto found = value.is_string() ? findAllocator(value.get<std::string>()) : std::nullopt;
    if (!found) {
      fields::wrongValue(name, value, "no allocator this vantrel knows");
    }
    out = *found;
  }
};

// A run's row by the row's name, as the results name it.
struct RowName {
  std::vector<std::string> labels;

  explicit RowName(const BenchSettings& settings) {
    for (std::size_t row = 0; row < settings.rows.size(); ++row) {
      labels.push_back(settings.label(row));
    }
  }
  json write(std::size_t row) const { return labels[row]; }
  void read(const json& value, const std::string& name, std::size_t& out) const {
    std::string label;
    fields::Range{}.read(value, name, label);
    const auto found = std::ranges::find(labels, label);
    if (found == labels.end()) {
      fields::wrongValue(name, value, "no row of the results");
    }
    out = static_cast<std::size_t>(found - labels.begin());
  }
};

// The round, counted from 1 as people count runs.
struct RunNumber {
  json write(std::size_t round) const { return round + 1; }
  void read(const json& value, const std::string& name, std::size_t& out) const {
    std::size_t number = 0;
    fields::Range{1, std::numeric_limits<double>::max(), "no run's number (they count from 1)"}.read(
        value, name, number);
    out = number - 1;
  }
};

struct TimeoutSeconds {
  json write(std::chrono::milliseconds timeout) const { return static_cast<double>(timeout.count()) / 1000; }
  void read(const json& value, const std::string& name, std::chrono::milliseconds& out) const {
    double seconds = 0;
    kTimeout.read(value, name, seconds);
    out = std::chrono::milliseconds(std::llround(seconds * 1000));
  }
};

// What the runs counted besides their times: "instructions", under callgrind.
struct CountedUnder {
  json write(const std::filesystem::path&) const { return "instructions"; }
  void read(const json& value, const std::string& name, std::filesystem::path& out) const {
    if (value != json("instructions")) {
      fields::wrongValue(name, value, "not \"instructions\" or null");
    }
    // Counted on the machine that ran the bench; no valgrind is started from a saved one.
    out = "valgrind";
  }
};

template <class Io, class Result>
void settingsFields(Io& io, Result& result) {
  auto& settings = result.settings;
  io.field("runs", settings.runs);
  io.field("rounds", result.rounds);
  io.field("warmup", settings.warmup);
  io.field("min_runs", settings.minRuns);
  io.field("target_precision", settings.targetPrecision);
  io.field("reached_precision", result.reachedPrecision);
  io.field("timeout_s", settings.timeout, TimeoutSeconds{});
  io.field("seed", settings.seed);
  io.field("pinned_cpus", settings.cpus);
  io.derived("editions", [&] { return RowName(settings).labels; });
  io.derived("interval", [] { return json{{"method", "order statistics"}, {"confidence", kConfidence}}; });
  auto added = io.since(3);
  added.field("allocators", settings.allocators, AllocatorName{});
  added.field("count", settings.instructionCounter, CountedUnder{});
}

template <class Io, class Result, class Context>
void contextFields(Io& io, Result& result, Context& context) {
  io.field("date", context.date);
  io.object("machine", [&](auto& machine) { machineFields(machine, context); });
  io.object("build", [&](auto& build) { buildFields(build, context); });
  io.object("settings", [&](auto& settings) { settingsFields(settings, result); });
  io.field("warnings", context.warnings);
}

// A row's edition and allocator; the results add its figures.
template <class Io, class Row>
void rowFields(Io& io, Row& row, const BenchSettings& settings) {
  io.field("edition", row.edition.name);
  io.field("family", row.edition.family);
  io.field("design", row.edition.design);
  auto added = io.since(3);
  added.field("added", row.edition.added);
  added.field("allocator", row.allocator, AllocatorName{});
  if (settings.countsInstructions()) {
    io.field("entries_per_run", row.edition.benchEntries);
  }
}

template <class Io, class Run>
void runFields(Io& io, Run& run, const BenchSettings& settings, const RowName& rowName) {
  io.field("command", run.edition, rowName);
  const auto row = [&]() -> const BenchRow& { return settings.rows[run.edition]; };
  io.derived("edition", [&] { return row().edition.name; });
  io.derived("allocator", [&] { return allocatorInfo(row().allocator).name; });
  io.field("run", run.round, RunNumber{});
  io.field("warmup", run.warmup);
  io.field("error", run.error);
  io.derived("ok", [&] { return run.ok(); });
  io.field("exit_code", run.exitCode);
  io.field("start_s", run.startSeconds, kSeconds);
  if (run.ok()) {
    io.object("report_ms", [&](auto& report) {
      report.field("total", run.phases.total, kMillis);
      report.field("construction", run.phases.construction, kMillis);
      report.field("destruction", run.phases.destruction, kMillis);
      report.field("find", run.phases.find, kMillis);
    });
    io.field("wall_s", run.wallSeconds, kSeconds);
    io.field("cpu_s", run.cpuSeconds, kSeconds);
    io.field("user_s", run.userSeconds, kSeconds);
    io.field("system_s", run.systemSeconds, kSeconds);
    io.field("peak_rss_kib", run.peakResidentKiB, kKibibytes);
  }
  io.optional("instructions", run.instructions, [](auto& counts, auto& counted) {
    counts.field("construction", counted.construction);
    counts.field("find", counted.find);
    counts.field("destruction", counted.destruction);
    counts.derived("total", [&] { return counted.total(); });
    counts.field("missed_search", counted.missedSearch);
    counts.field("missed_search_calls", counted.missedSearchCalls);
    counts.field("trees", counted.trees);
  });
}

// In the order they are read: the settings say what the rows hold, the rows name what the runs ran.
template <class Io, class Result, class Context>
void benchFields(Io& io, Result& result, Context& context) {
  io.object("context", [&](auto& item) { contextFields(item, result, context); });
  const auto& settings = result.settings;
  io.array("results", result.settings.rows, [&](auto& item, auto& row) {
    rowFields(item, row, settings);
    if constexpr (std::same_as<Io, fields::Reader>) {
      row = benchRow(std::move(row.edition), row.allocator);
    }
    item.derived("command",
                 [&] { return settings.label(static_cast<std::size_t>(&row - settings.rows.data())); });
  });
  const RowName rowName(settings);
  io.array("runs", result.runs, [&](auto& item, auto& run) { runFields(item, run, settings, rowName); });
}

std::string notAnExport(const std::string& name, const std::string& cause) {
  return name + " is not a vantrel bench export: " + cause;
}

}  // namespace

json savedBenchJson(const BenchResult& result, const MachineContext& context) {
  json out = {{"schema_version", kBenchSchemaVersion}};
  fields::Writer writer(out);
  benchFields(writer, result, context);
  return out;
}

std::variant<SavedBench, std::string> readSavedBench(const json& exported, std::string name) {
  if (!exported.is_object() || !exported.contains("schema_version")) {
    return notAnExport(name, "it has no schema_version");
  }
  // Read as the integer it is written as, so that no version wraps onto a known one.
  const auto& version = exported["schema_version"];
  if (!version.is_number_integer()) {
    return notAnExport(name, "its \"schema_version\" is " + version.dump() + ", which is not a whole number");
  }
  const auto readable = [](auto number) {
    return std::cmp_greater_equal(number, kOldestBenchSchemaVersion) &&
           std::cmp_less_equal(number, kBenchSchemaVersion);
  };
  const bool known = version.is_number_unsigned() ? readable(version.get<std::uint64_t>())
                                                  : readable(version.get<std::int64_t>());
  if (!known) {
    return name + " is of schema version " + version.dump() + ", which this vantrel does not know";
  }
  SavedBench saved{std::move(name), {}, {}};
  try {
    fields::Reader reader(exported, "", version.get<int>());
    benchFields(reader, saved.result, saved.context);
  } catch (const fields::WrongField& wrong) {
    return notAnExport(saved.name, wrong.cause);
  }
  // What the bench printed of these it had made fit to print; a file made otherwise cannot move the
  // terminal of the one who reads it.
  for (auto& row : saved.result.settings.rows) {
    for (auto* text : {&row.edition.name, &row.edition.family, &row.edition.design, &row.name}) {
      *text = terminalText(*text);
    }
  }
  for (auto& run : saved.result.runs) {
    if (run.error) {
      run.error = terminalText(*run.error);
    }
  }
  return saved;
}

std::variant<SavedBench, std::string> readSavedBenchText(std::string_view text, std::string name) {
  // Nesting is bounded before anything is built, so that no input can exhaust the stack.
  auto parsed = parseJson(text, kDeepestNesting);
  if (const auto* cause = std::get_if<std::string>(&parsed)) {
    return name + " " + *cause;
  }
  return readSavedBench(std::get<json>(parsed), std::move(name));
}

std::variant<SavedBench, std::string> readSavedBenchFile(const std::string& path, std::istream& standardInput,
                                                         std::size_t largest) {
  if (path == "-") {
    // To its end, but no further than a file is read: standard input may be /dev/zero.
    std::string text;
    std::vector<char> block(std::size_t{1} << 16);
    while (text.size() <= largest &&
           standardInput.read(block.data(), static_cast<std::streamsize>(block.size()))) {
      text.append(block.data(), block.size());
    }
    if (standardInput.bad()) {
      return std::string("cannot read standard input");
    }
    text.append(block.data(), static_cast<std::size_t>(standardInput.gcount()));
    if (text.size() > largest) {
      return "cannot read standard input: it is larger than " + std::to_string(largest) + " bytes";
    }
    return readSavedBenchText(text, "standard input");
  }
  // The name as the messages and the comparisons show it.
  const auto name = terminalText(path);
  // A regular file of a bounded size: not a folder, a FIFO that may never end its open, nor a device
  // without end.
  auto content = readInputFile(path, largest);
  if (const auto* fault = std::get_if<InputFault>(&content)) {
    constexpr std::string_view kSystemReason = "cannot be read: ";
    const auto& reason = fault->reason;
    return "cannot read " + name + ": " +
           (reason.starts_with(kSystemReason) ? reason.substr(kSystemReason.size()) : "it " + reason);
  }
  return readSavedBenchText(std::get<std::string>(content), name);
}

ExportedBench comparedBench(const BenchResult& result, const MachineContext& context, std::string name) {
  ExportedBench record;
  record.name = std::move(name);
  record.date = context.date;
  record.context = json::object();
  fields::Writer writer(record.context);
  contextFields(writer, result, context);
  record.countsInstructions = result.settings.countsInstructions();
  for (std::size_t row = 0; row < result.settings.rows.size(); ++row) {
    auto& compared = record.rows.emplace_back();
    compared.command = result.settings.label(row);
    for (const auto& metric : metricInfos()) {
      compared.samples[std::string(metric.key)] = samples(result, row, metric.metric);
    }
    if (!record.countsInstructions) {
      continue;
    }
    for (const auto& run : result.runs) {
      if (run.edition != row || run.warmup || !run.ok() || !run.instructions) {
        continue;
      }
      // In millions, as a comparison shows them.
      compared.samples["construction_instructions"].push_back(
          static_cast<double>(run.instructions->construction) / 1e6);
      compared.samples["find_instructions"].push_back(static_cast<double>(run.instructions->find) / 1e6);
      compared.samples["destruction_instructions"].push_back(
          static_cast<double>(run.instructions->destruction) / 1e6);
    }
  }
  return record;
}

}  // namespace suite
