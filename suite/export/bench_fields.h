// The fields of a bench, each listed once: the machine and the settings, each row, each run, its phases
// and its instruction counts. A fields::Writer walks them for the JSON export, a fields::Reader to read
// an export back, and the history its own visitors for its tables' columns, so that a field added here is
// exported, read and recorded alike. A field the export leaves out is `unexported`; one whose column
// differs from its key names its fields::Column.
#pragma once

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "suite/editions/allocators.h"
#include "suite/editions/editions.h"
#include "suite/export/context_json.h"
#include "suite/export/json_fields.h"
#include "suite/run/bench.h"
#include "suite/run/interference.h"
#include "suite/run/metrics.h"
#include "suite/stats/order_statistic_interval.h"

namespace suite::fields {

// The most milliseconds a report's 64-bit count holds; a figure beyond it is no time this bench measured.
inline constexpr double kLongestMillis = static_cast<double>(std::numeric_limits<std::int64_t>::max());
inline constexpr const char* kNotMeasured = "no time or size measured";
inline constexpr Range kMillis{0, kLongestMillis, kNotMeasured};
inline constexpr Range kSeconds{0, kLongestMillis / 1000, kNotMeasured};
inline constexpr Range kKibibytes{0, static_cast<double>(std::numeric_limits<long>::max()), kNotMeasured};
// Seconds whose milliseconds a 64-bit count holds, with room for the rounding.
inline constexpr Range kTimeout{0, 9e15, kNotMeasured};

// An allocator by its name.
struct AllocatorName {
  nlohmann::json write(Allocator allocator) const { return allocatorInfo(allocator).name; }
  void read(const nlohmann::json& value, const std::string& name, Allocator& out) const {
    const auto found = value.is_string() ? findAllocator(value.get<std::string>()) : std::nullopt;
    if (!found) {
      wrongValue(name, value, "no allocator this vantrel knows");
    }
    out = *found;
  }
};

// A metric by its key ("construction", "wall").
struct MetricName {
  nlohmann::json write(Metric metric) const { return metricInfo(metric).key; }
  void read(const nlohmann::json& value, const std::string& name, Metric& out) const {
    const auto infos = metricInfos();
    const auto found = std::ranges::find_if(infos, [&](const MetricInfo& info) {
      return value.is_string() && info.key == value.get<std::string>();
    });
    if (found == infos.end()) {
      wrongValue(name, value, "no metric this vantrel knows");
    }
    out = found->metric;
  }
};

// The library of each allocator but the system's, by the allocator's name.
struct AllocatorLibraries {
  nlohmann::json write(const std::map<Allocator, std::filesystem::path>& libraries) const {
    auto out = nlohmann::json::object();
    for (const auto& [allocator, library] : libraries) {
      out[std::string(allocatorInfo(allocator).name)] = library.string();
    }
    return out;
  }
  void read(const nlohmann::json& value, const std::string& name,
            std::map<Allocator, std::filesystem::path>& out) const {
    if (!value.is_object()) {
      wrongType(name, "an object");
    }
    out.clear();
    for (const auto& [allocator, library] : value.items()) {
      Allocator key{};
      AllocatorName{}.read(allocator, name, key);
      std::string path;
      Range{}.read(library, name + "." + allocator, path);
      out[key] = path;
    }
  }
};

// How an edition writes its report, by a name of its own.
struct ReportFormatName {
  static constexpr struct {
    ReportFormat format;
    const char* name;
  } kNames[] = {
      {ReportFormat::MinutesSeconds, "minutes-seconds"},
      {ReportFormat::HoursMillis, "hours-milliseconds"},
      {ReportFormat::Plain, "plain"},
  };
  nlohmann::json write(ReportFormat format) const {
    for (const auto& known : kNames) {
      if (known.format == format) {
        return known.name;
      }
    }
    return "plain";
  }
  void read(const nlohmann::json& value, const std::string& name, ReportFormat& out) const {
    for (const auto& known : kNames) {
      if (value == known.name) {
        out = known.format;
        return;
      }
    }
    wrongValue(name, value, "no report format this vantrel knows");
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
  nlohmann::json write(std::size_t row) const { return labels[row]; }
  void read(const nlohmann::json& value, const std::string& name, std::size_t& out) const {
    std::string label;
    Range{}.read(value, name, label);
    const auto found = std::ranges::find(labels, label);
    if (found == labels.end()) {
      wrongValue(name, value, "no row of the results");
    }
    out = static_cast<std::size_t>(found - labels.begin());
  }
};

// The round, counted from 1 as people count runs.
struct RunNumber {
  nlohmann::json write(std::size_t round) const { return round + 1; }
  void read(const nlohmann::json& value, const std::string& name, std::size_t& out) const {
    std::size_t number = 0;
    Range{1, std::numeric_limits<double>::max(), "no run's number (they count from 1)"}.read(value, name,
                                                                                             number);
    out = number - 1;
  }
};

struct TimeoutSeconds {
  nlohmann::json write(std::chrono::milliseconds timeout) const {
    return static_cast<double>(timeout.count()) / 1000;
  }
  void read(const nlohmann::json& value, const std::string& name, std::chrono::milliseconds& out) const {
    double seconds = 0;
    kTimeout.read(value, name, seconds);
    out = std::chrono::milliseconds(std::llround(seconds * 1000));
  }
};

// What the runs counted besides their times: "instructions", under callgrind.
struct CountedUnder {
  nlohmann::json write(const std::filesystem::path&) const { return "instructions"; }
  void read(const nlohmann::json& value, const std::string& name, std::filesystem::path& out) const {
    if (value != nlohmann::json("instructions")) {
      wrongValue(name, value, "not \"instructions\" or null");
    }
    // Counted on the machine that ran the bench; no valgrind is started from a saved one.
    out = "valgrind";
  }
};

// A run's measured phases, made for one read back: its figures are read one field at a time.
inline MeasuredPhases& measuredOf(RunRecord& run) {
  if (!run.measured) {
    run.measured.emplace();
  }
  return *run.measured;
}

// A field of a run's measured phases (RunRecord::measured). A record that no press made has none, and
// its report's figures stand for them (as they do for its metrics, metrics.h): a record is written with
// them in full either way. The history keeps each as its `Stored` type.
struct MeasuredMillis {
  using Stored = double;
  double PhaseMillis::*phase;
  std::uint64_t PhaseTimes::*reported;

  Stored stored(const RunRecord& run) const {
    return run.measured ? run.measured->millis.*phase : static_cast<double>(run.phases.*reported);
  }
  void restore(Stored value, RunRecord& run) const { measuredOf(run).millis.*phase = value; }
  nlohmann::json write(const RunRecord& run) const { return stored(run); }
  void read(const nlohmann::json& value, const std::string& name, RunRecord& run) const {
    Stored millis = 0;
    kMillis.read(value, name, millis);
    restore(millis, run);
  }
};

// The step the phases were measured in: from a nanosecond (a trace) to a millisecond (most reports).
struct MeasuredStep {
  using Stored = double;
  static constexpr Range kSteps{1e-6, 1, "no step a trace or a report is read in"};

  Stored stored(const RunRecord& run) const { return run.measured ? run.measured->stepMillis : 1.0; }
  void restore(Stored value, RunRecord& run) const { measuredOf(run).stepMillis = value; }
  nlohmann::json write(const RunRecord& run) const { return stored(run); }
  void read(const nlohmann::json& value, const std::string& name, RunRecord& run) const {
    Stored step = 1;
    kSteps.read(value, name, step);
    restore(step, run);
  }
};

// Whether the phases come from the twin's trace of its clock readings.
struct MeasuredTraced {
  using Stored = bool;

  Stored stored(const RunRecord& run) const { return run.measured && run.measured->traced; }
  void restore(Stored value, RunRecord& run) const { measuredOf(run).traced = value; }
  nlohmann::json write(const RunRecord& run) const { return stored(run); }
  void read(const nlohmann::json& value, const std::string& name, RunRecord& run) const {
    Stored traced = false;
    Range{}.read(value, name, traced);
    restore(traced, run);
  }
};

// A figure of what the process spent in one phase, from the trace's counters; null without them.
struct PhaseUsageFigure {
  using Stored = std::optional<std::int64_t>;
  PhaseUsage PhaseUsages::*phase;
  std::int64_t PhaseUsage::*figure;

  Stored stored(const RunRecord& run) const {
    if (!run.measured || !run.measured->usage) {
      return std::nullopt;
    }
    return (*run.measured->usage).*phase.*figure;
  }
  void restore(const Stored& value, RunRecord& run) const {
    if (!value) {
      return;
    }
    auto& usage = measuredOf(run).usage;
    if (!usage) {
      usage.emplace();
    }
    (*usage).*phase.*figure = *value;
  }
  nlohmann::json write(const RunRecord& run) const { return detail::write(stored(run), Range{}); }
  void read(const nlohmann::json& value, const std::string& name, RunRecord& run) const {
    Stored count;
    detail::read(value, name, count, Range{0, std::numeric_limits<double>::max(), kNotMeasured});
    restore(count, run);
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
  io.field("timeout_s", settings.timeout, TimeoutSeconds{}, column("timeout_ms"));
  io.field("seed", settings.seed);
  io.field("pinned_cpus", settings.cpus);
  io.derived("editions", [&] { return RowName(settings).labels; });
  io.derived("interval", [] {
    return nlohmann::json{{"method", "order statistics"}, {"confidence", kConfidence}};
  });
  io.unexported("twin_dir", settings.twinDir);
  io.unexported("significance", settings.significance);
  io.unexported("allocator_libraries", settings.allocatorLibraries, AllocatorLibraries{});
  io.unexported("interrupted_by", result.interruptedBy);
  auto added = io.since(3);
  added.field("allocators", settings.allocators, AllocatorName{});
  added.field("count", settings.instructionCounter, CountedUnder{}, column("instruction_counter"));
  auto since4 = io.since(4);
  since4.field("target_metrics", settings.targetMetrics, MetricName{});
  since4.field("repeat_interfered", settings.repeatInterfered);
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
  auto& edition = row.edition;
  io.unexported("name", row.name);
  io.field("edition", edition.name);
  io.field("family", edition.family);
  io.field("design", edition.design);
  io.unexported("report_format", edition.format, ReportFormatName{});
  io.unexported("create_button", edition.createButton);
  io.unexported("bench_button", edition.benchButton);
  io.unexported("list_box", edition.listBox);
  io.unexported("construction_function", edition.phaseFunctions.construction);
  io.unexported("find_function", edition.phaseFunctions.find);
  io.unexported("destruction_function", edition.phaseFunctions.destruction);
  io.unexported("program", edition.program);
  io.unexported("arguments", edition.arguments);
  io.unexported("environment", edition.environment);
  io.unexported("microbenchmark", edition.microbenchmark);
  io.unexported("edition_file", edition.source);
  auto added = io.since(3);
  added.field("added", edition.added);
  added.field("allocator", row.allocator, AllocatorName{});
  io.when(settings.countsInstructions(),
          [&](auto& counted) { counted.field("entries_per_run", edition.benchEntries); });
}

// The figures of each phase of a run: as its report gave them, as it was measured (from its trace, or
// else its report), and what its process spent in it.
template <class Io, class Run>
void phaseFields(Io& io, Run& run) {
  io.phases("report_ms", [&](auto& report) {
    report.field("total", run.phases.total, kMillis);
    report.field("construction", run.phases.construction, kMillis);
    report.field("destruction", run.phases.destruction, kMillis);
    report.field("find", run.phases.find, kMillis);
  });
  // A reference: a visitor's since() may hand back the visitor itself.
  auto&& added = io.since(4);
  added.phases("measured_ms", [&](auto& measured) {
    measured.field("total", run, MeasuredMillis{&PhaseMillis::total, &PhaseTimes::total});
    measured.field("construction", run,
                   MeasuredMillis{&PhaseMillis::construction, &PhaseTimes::construction});
    measured.field("destruction", run, MeasuredMillis{&PhaseMillis::destruction, &PhaseTimes::destruction});
    measured.field("find", run, MeasuredMillis{&PhaseMillis::find, &PhaseTimes::find});
  });
  const auto usage = [&](const char* key, std::int64_t PhaseUsage::*figure) {
    added.phases(key, [&](auto& phases) {
      phases.field("total", run, PhaseUsageFigure{&PhaseUsages::total, figure});
      phases.field("construction", run, PhaseUsageFigure{&PhaseUsages::construction, figure});
      phases.field("destruction", run, PhaseUsageFigure{&PhaseUsages::destruction, figure});
      phases.field("find", run, PhaseUsageFigure{&PhaseUsages::find, figure});
    });
  };
  usage("cpu_ns", &PhaseUsage::cpuNs);
  usage("off_cpu_ns", &PhaseUsage::offCpuNs);
  usage("faults", &PhaseUsage::faults);
  usage("involuntary_switches", &PhaseUsage::involuntarySwitches);
}

// The instructions of a counted run.
template <class Io, class Counts>
void instructionFields(Io& io, Counts& counted) {
  io.field("construction", counted.construction);
  io.field("find", counted.find);
  io.field("destruction", counted.destruction);
  io.derived("total", [&] { return counted.total(); });
  io.field("missed_search", counted.missedSearch);
  io.field("missed_search_calls", counted.missedSearchCalls);
  io.field("trees", counted.trees);
}

template <class Io, class Run>
void runFields(Io& io, Run& run, const BenchSettings& settings, const RowName& rowName) {
  io.field("command", run.row, rowName, column("row_position"));
  const auto row = [&]() -> const BenchRow& { return settings.rows[run.row]; };
  io.derived("edition", [&] { return row().edition.name; });
  io.derived("allocator", [&] { return allocatorInfo(row().allocator).name; });
  io.field("run", run.round, RunNumber{}, column("round"));
  io.field("warmup", run.warmup);
  io.field("error", run.error);
  io.derived("ok", [&] { return run.ok(); });
  io.field("exit_code", run.exitCode);
  io.field("start_s", run.startSeconds, kSeconds);
  io.when(run.ok(), [&](auto& ok) {
    phaseFields(ok, run);
    ok.field("wall_s", run.wallSeconds, kSeconds);
    ok.field("cpu_s", run.cpuSeconds, kSeconds);
    ok.field("user_s", run.userSeconds, kSeconds);
    ok.field("system_s", run.systemSeconds, kSeconds);
    ok.field("peak_rss_kib", run.peakResidentKiB, kKibibytes);
    auto&& added = ok.since(4);
    added.field("step_ms", run, MeasuredStep{});
    added.field("traced", run, MeasuredTraced{});
    ok.derived("interference", [&] {
      const auto found = interference(run);
      return found ? nlohmann::json{{"phase", found->phase}, {"off_cpu_share", found->share}}
                   : nlohmann::json(nullptr);
    });
  });
  io.unexported("pinned_busy_s", run.pinnedBusySeconds);
  io.unexported("pinned_span_s", run.pinnedSpanSeconds);
  io.optional("instructions", run.instructions,
              [](auto& counts, auto& counted) { instructionFields(counts, counted); });
}

}  // namespace suite::fields
