#include "suite/history/history.h"

#include <array>
#include <filesystem>
#include <span>
#include <unordered_map>
#include <utility>

#include <nlohmann/json.hpp>

#include "suite/editions/allocators.h"
#include "suite/history/history_error.h"
#include "suite/history/history_schema.h"
#include "suite/history/postgres_store.h"
#include "suite/history/sqlite_store.h"
#include "suite/util/json_text.h"
#include "suite/util/latin1.h"

namespace suite {

namespace {

using nlohmann::json;

// U+FFFD, for a NUL character: no PostgreSQL text holds one.
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

std::string storedText(std::string_view text) {
  std::string out = validUtf8(text);
  for (auto at = out.find('\0'); at != std::string::npos; at = out.find('\0', at)) {
    out.replace(at, 1, kReplacement);
  }
  return out;
}

SqlValue text(std::string_view value) {
  return storedText(value);
}
SqlValue path(const std::filesystem::path& value) {
  return storedText(value.string());
}
// Unsigned counts keep their 64 bits in the signed column.
SqlValue count(std::uint64_t value) {
  return static_cast<std::int64_t>(value);
}
SqlValue integer(std::int64_t value) {
  return value;
}
SqlValue flag(bool value) {
  return std::int64_t{value ? 1 : 0};
}
SqlValue real(double value) {
  return value;
}
SqlValue optionalReal(const std::optional<double>& value) {
  return value ? SqlValue(*value) : SqlValue();
}
SqlValue jsonText(const json& value) {
  return dumpJson(value);
}

std::uint64_t countValue(const SqlValue& value) {
  return static_cast<std::uint64_t>(integerValue(value));
}
bool flagValue(const SqlValue& value) {
  return integerValue(value) != 0;
}
std::optional<double> optionalReal(const SqlValue& value) {
  return isNull(value) ? std::nullopt : std::optional<double>(realValue(value));
}
json jsonValue(const SqlValue& value) {
  return json::parse(textValue(value));
}

Allocator allocatorValue(const std::string& name) {
  const auto allocator = findAllocator(name);
  if (!allocator) {
    throw WrongValue{"an allocator \"" + name + "\" that this vantrel does not know"};
  }
  return *allocator;
}

struct ReportFormatName {
  ReportFormat format;
  std::string_view name;
};
constexpr ReportFormatName kReportFormats[] = {
    {ReportFormat::MinutesSeconds, "minutes-seconds"},
    {ReportFormat::HoursMillis, "hours-milliseconds"},
    {ReportFormat::Plain, "plain"},
};

std::string_view reportFormatName(ReportFormat format) {
  for (const auto& known : kReportFormats) {
    if (known.format == format) {
      return known.name;
    }
  }
  return "plain";
}

ReportFormat reportFormatValue(const SqlValue& value) {
  for (const auto& known : kReportFormats) {
    if (known.name == textValue(value)) {
      return known.format;
    }
  }
  throw WrongValue{"a report format \"" + textValue(value) + "\" that this vantrel does not know"};
}

// One column of a table, and how it is written from a record and read back into one: each column is
// named once, so that writing and reading cannot disagree on the order.
template <typename Source, typename Target>
struct Field {
  std::string_view column;
  SqlValue (*write)(const Source&);
  void (*read)(Target&, const SqlValue&);
};

struct BenchSource {
  const BenchResult& result;
  const MachineContext& context;
  std::string_view label;
  std::int64_t moment;  // of its date, in seconds since 1970 UTC
};

using BenchField = Field<BenchSource, RecordedBench>;
using RowField = Field<BenchRow, BenchRow>;
using RunField = Field<RunRecord, RunRecord>;

const BenchField kBenchFields[] = {
    {"label", [](const BenchSource& s) { return text(s.label); },
     [](RecordedBench& b, const SqlValue& v) { b.label = textValue(v); }},
    {"date", [](const BenchSource& s) { return text(s.context.date); },
     [](RecordedBench& b, const SqlValue& v) { b.context.date = textValue(v); }},
    // For the query by date only: the date above says it.
    {"date_utc", [](const BenchSource& s) { return integer(s.moment); },
     [](RecordedBench&, const SqlValue&) {}},
    {"host_name", [](const BenchSource& s) { return text(s.context.hostName); },
     [](RecordedBench& b, const SqlValue& v) { b.context.hostName = textValue(v); }},
    {"cpu_model", [](const BenchSource& s) { return text(s.context.cpuModel); },
     [](RecordedBench& b, const SqlValue& v) { b.context.cpuModel = textValue(v); }},
    {"logical_cpus", [](const BenchSource& s) { return count(s.context.logicalCpus); },
     [](RecordedBench& b, const SqlValue& v) {
       b.context.logicalCpus = static_cast<unsigned>(countValue(v));
     }},
    {"cpu_mhz", [](const BenchSource& s) { return real(s.context.cpuMhz); },
     [](RecordedBench& b, const SqlValue& v) { b.context.cpuMhz = realValue(v); }},
    {"scaling_governor", [](const BenchSource& s) { return text(s.context.scalingGovernor); },
     [](RecordedBench& b, const SqlValue& v) { b.context.scalingGovernor = textValue(v); }},
    {"load_average_1", [](const BenchSource& s) { return real(s.context.loadAverage[0]); },
     [](RecordedBench& b, const SqlValue& v) { b.context.loadAverage[0] = realValue(v); }},
    {"load_average_5", [](const BenchSource& s) { return real(s.context.loadAverage[1]); },
     [](RecordedBench& b, const SqlValue& v) { b.context.loadAverage[1] = realValue(v); }},
    {"load_average_15", [](const BenchSource& s) { return real(s.context.loadAverage[2]); },
     [](RecordedBench& b, const SqlValue& v) { b.context.loadAverage[2] = realValue(v); }},
    {"kernel", [](const BenchSource& s) { return text(s.context.kernel); },
     [](RecordedBench& b, const SqlValue& v) { b.context.kernel = textValue(v); }},
    {"operating_system", [](const BenchSource& s) { return text(s.context.operatingSystem); },
     [](RecordedBench& b, const SqlValue& v) { b.context.operatingSystem = textValue(v); }},
    {"vantrel_version", [](const BenchSource& s) { return text(s.context.vantrelVersion); },
     [](RecordedBench& b, const SqlValue& v) { b.context.vantrelVersion = textValue(v); }},
    {"compiler", [](const BenchSource& s) { return text(s.context.compiler); },
     [](RecordedBench& b, const SqlValue& v) { b.context.compiler = textValue(v); }},
    {"build_type", [](const BenchSource& s) { return text(s.context.buildType); },
     [](RecordedBench& b, const SqlValue& v) { b.context.buildType = textValue(v); }},
    {"sanitized", [](const BenchSource& s) { return flag(s.context.sanitized); },
     [](RecordedBench& b, const SqlValue& v) { b.context.sanitized = flagValue(v); }},
    {"ld_preload", [](const BenchSource& s) { return text(s.context.ldPreload); },
     [](RecordedBench& b, const SqlValue& v) { b.context.ldPreload = textValue(v); }},
    {"warnings", [](const BenchSource& s) { return jsonText(s.context.warnings); },
     [](RecordedBench& b, const SqlValue& v) {
       b.context.warnings = jsonValue(v).get<std::vector<std::string>>();
     }},
    {"runs", [](const BenchSource& s) { return count(s.result.settings.runs); },
     [](RecordedBench& b, const SqlValue& v) { b.result.settings.runs = countValue(v); }},
    {"warmup", [](const BenchSource& s) { return count(s.result.settings.warmup); },
     [](RecordedBench& b, const SqlValue& v) { b.result.settings.warmup = countValue(v); }},
    {"timeout_ms", [](const BenchSource& s) { return integer(s.result.settings.timeout.count()); },
     [](RecordedBench& b, const SqlValue& v) {
       b.result.settings.timeout = std::chrono::milliseconds(integerValue(v));
     }},
    {"twin_dir", [](const BenchSource& s) { return path(s.result.settings.twinDir); },
     [](RecordedBench& b, const SqlValue& v) { b.result.settings.twinDir = textValue(v); }},
    {"seed", [](const BenchSource& s) { return count(s.result.settings.seed); },
     [](RecordedBench& b, const SqlValue& v) { b.result.settings.seed = countValue(v); }},
    {"target_precision", [](const BenchSource& s) { return optionalReal(s.result.settings.targetPrecision); },
     [](RecordedBench& b, const SqlValue& v) { b.result.settings.targetPrecision = optionalReal(v); }},
    {"min_runs", [](const BenchSource& s) { return count(s.result.settings.minRuns); },
     [](RecordedBench& b, const SqlValue& v) { b.result.settings.minRuns = countValue(v); }},
    {"pinned_cpus", [](const BenchSource& s) { return jsonText(s.result.settings.cpus); },
     [](RecordedBench& b, const SqlValue& v) {
       b.result.settings.cpus = jsonValue(v).get<std::vector<unsigned>>();
     }},
    {"significance", [](const BenchSource& s) { return real(s.result.settings.significance); },
     [](RecordedBench& b, const SqlValue& v) { b.result.settings.significance = realValue(v); }},
    {"allocators",
     [](const BenchSource& s) {
       json names = json::array();
       for (const auto allocator : s.result.settings.allocators) {
         names.push_back(allocatorInfo(allocator).name);
       }
       return jsonText(names);
     },
     [](RecordedBench& b, const SqlValue& v) {
       b.result.settings.allocators.clear();
       for (const auto& name : jsonValue(v).get<std::vector<std::string>>()) {
         b.result.settings.allocators.push_back(allocatorValue(name));
       }
     }},
    {"allocator_libraries",
     [](const BenchSource& s) {
       json libraries = json::object();
       for (const auto& [allocator, library] : s.result.settings.allocatorLibraries) {
         libraries[std::string(allocatorInfo(allocator).name)] = library.string();
       }
       return jsonText(libraries);
     },
     [](RecordedBench& b, const SqlValue& v) {
       b.result.settings.allocatorLibraries.clear();
       const auto libraries = jsonValue(v);
       for (const auto& [name, library] : libraries.items()) {
         b.result.settings.allocatorLibraries[allocatorValue(name)] = library.get<std::string>();
       }
     }},
    {"rounds", [](const BenchSource& s) { return count(s.result.rounds); },
     [](RecordedBench& b, const SqlValue& v) { b.result.rounds = countValue(v); }},
    {"reached_precision", [](const BenchSource& s) { return flag(s.result.reachedPrecision); },
     [](RecordedBench& b, const SqlValue& v) { b.result.reachedPrecision = flagValue(v); }},
    {"interrupted_by", [](const BenchSource& s) { return integer(s.result.interruptedBy); },
     [](RecordedBench& b, const SqlValue& v) { b.result.interruptedBy = static_cast<int>(integerValue(v)); }},
    {"instruction_counter",
     [](const BenchSource& s) {
       const auto& counter = s.result.settings.instructionCounter;
       return counter ? path(*counter) : SqlValue();
     },
     [](RecordedBench& b, const SqlValue& v) {
       b.result.settings.instructionCounter =
           isNull(v) ? std::nullopt : std::optional<std::filesystem::path>(textValue(v));
     }},
};

const RowField kRowFields[] = {
    {"name", [](const BenchRow& r) { return text(r.name); },
     [](BenchRow& r, const SqlValue& v) { r.name = textValue(v); }},
    {"allocator", [](const BenchRow& r) { return text(allocatorInfo(r.allocator).name); },
     [](BenchRow& r, const SqlValue& v) { r.allocator = allocatorValue(textValue(v)); }},
    {"edition", [](const BenchRow& r) { return text(r.edition.name); },
     [](BenchRow& r, const SqlValue& v) { r.edition.name = textValue(v); }},
    {"family", [](const BenchRow& r) { return text(r.edition.family); },
     [](BenchRow& r, const SqlValue& v) { r.edition.family = textValue(v); }},
    {"design", [](const BenchRow& r) { return text(r.edition.design); },
     [](BenchRow& r, const SqlValue& v) { r.edition.design = textValue(v); }},
    {"report_format", [](const BenchRow& r) { return text(reportFormatName(r.edition.format)); },
     [](BenchRow& r, const SqlValue& v) { r.edition.format = reportFormatValue(v); }},
    {"create_button", [](const BenchRow& r) { return text(r.edition.createButton); },
     [](BenchRow& r, const SqlValue& v) { r.edition.createButton = textValue(v); }},
    {"bench_button", [](const BenchRow& r) { return text(r.edition.benchButton); },
     [](BenchRow& r, const SqlValue& v) { r.edition.benchButton = textValue(v); }},
    {"list_box", [](const BenchRow& r) { return text(r.edition.listBox); },
     [](BenchRow& r, const SqlValue& v) { r.edition.listBox = textValue(v); }},
    {"construction_function", [](const BenchRow& r) { return text(r.edition.phaseFunctions.construction); },
     [](BenchRow& r, const SqlValue& v) { r.edition.phaseFunctions.construction = textValue(v); }},
    {"find_function", [](const BenchRow& r) { return text(r.edition.phaseFunctions.find); },
     [](BenchRow& r, const SqlValue& v) { r.edition.phaseFunctions.find = textValue(v); }},
    {"destruction_function", [](const BenchRow& r) { return text(r.edition.phaseFunctions.destruction); },
     [](BenchRow& r, const SqlValue& v) { r.edition.phaseFunctions.destruction = textValue(v); }},
    {"entries_per_run", [](const BenchRow& r) { return count(r.edition.benchEntries); },
     [](BenchRow& r, const SqlValue& v) { r.edition.benchEntries = countValue(v); }},
    {"program", [](const BenchRow& r) { return path(r.edition.program); },
     [](BenchRow& r, const SqlValue& v) { r.edition.program = textValue(v); }},
    {"arguments", [](const BenchRow& r) { return jsonText(r.edition.arguments); },
     [](BenchRow& r, const SqlValue& v) {
       r.edition.arguments = jsonValue(v).get<std::vector<std::string>>();
     }},
    {"environment", [](const BenchRow& r) { return jsonText(r.edition.environment); },
     [](BenchRow& r, const SqlValue& v) {
       r.edition.environment = jsonValue(v).get<std::vector<std::string>>();
     }},
    {"microbenchmark", [](const BenchRow& r) { return path(r.edition.microbenchmark); },
     [](BenchRow& r, const SqlValue& v) { r.edition.microbenchmark = textValue(v); }},
    {"edition_file", [](const BenchRow& r) { return path(r.edition.source); },
     [](BenchRow& r, const SqlValue& v) { r.edition.source = textValue(v); }},
    {"added", [](const BenchRow& r) { return flag(r.edition.added); },
     [](BenchRow& r, const SqlValue& v) { r.edition.added = flagValue(v); }},
};

const RunField kRunFields[] = {
    {"row_position", [](const RunRecord& r) { return count(r.edition); },
     [](RunRecord& r, const SqlValue& v) { r.edition = countValue(v); }},
    {"round", [](const RunRecord& r) { return count(r.round); },
     [](RunRecord& r, const SqlValue& v) { r.round = countValue(v); }},
    {"warmup", [](const RunRecord& r) { return flag(r.warmup); },
     [](RunRecord& r, const SqlValue& v) { r.warmup = flagValue(v); }},
    {"error", [](const RunRecord& r) { return r.error ? text(*r.error) : SqlValue(); },
     [](RunRecord& r, const SqlValue& v) {
       r.error = isNull(v) ? std::nullopt : std::optional(textValue(v));
     }},
    {"exit_code", [](const RunRecord& r) { return r.exitCode ? integer(*r.exitCode) : SqlValue(); },
     [](RunRecord& r, const SqlValue& v) {
       r.exitCode = isNull(v) ? std::nullopt : std::optional(static_cast<int>(integerValue(v)));
     }},
    {"start_s", [](const RunRecord& r) { return real(r.startSeconds); },
     [](RunRecord& r, const SqlValue& v) { r.startSeconds = realValue(v); }},
    {"wall_s", [](const RunRecord& r) { return real(r.wallSeconds); },
     [](RunRecord& r, const SqlValue& v) { r.wallSeconds = realValue(v); }},
    {"cpu_s", [](const RunRecord& r) { return real(r.cpuSeconds); },
     [](RunRecord& r, const SqlValue& v) { r.cpuSeconds = realValue(v); }},
    {"user_s", [](const RunRecord& r) { return real(r.userSeconds); },
     [](RunRecord& r, const SqlValue& v) { r.userSeconds = realValue(v); }},
    {"system_s", [](const RunRecord& r) { return real(r.systemSeconds); },
     [](RunRecord& r, const SqlValue& v) { r.systemSeconds = realValue(v); }},
    {"peak_rss_kib", [](const RunRecord& r) { return integer(r.peakResidentKiB); },
     [](RunRecord& r, const SqlValue& v) { r.peakResidentKiB = integerValue(v); }},
    {"pinned_busy_s", [](const RunRecord& r) { return optionalReal(r.pinnedBusySeconds); },
     [](RunRecord& r, const SqlValue& v) { r.pinnedBusySeconds = optionalReal(v); }},
    {"pinned_span_s", [](const RunRecord& r) { return real(r.pinnedSpanSeconds); },
     [](RunRecord& r, const SqlValue& v) { r.pinnedSpanSeconds = realValue(v); }},
};

// The phases of a run, one row each in run_phases.
struct PhaseColumn {
  std::string_view phase;
  std::uint64_t PhaseTimes::*member;
};
constexpr PhaseColumn kPhases[] = {
    {"total", &PhaseTimes::total},
    {"construction", &PhaseTimes::construction},
    {"find", &PhaseTimes::find},
    {"destruction", &PhaseTimes::destruction},
};

struct InstructionColumn {
  std::string_view column;
  std::uint64_t InstructionCounts::*member;
};
constexpr InstructionColumn kInstructionColumns[] = {
    {"construction", &InstructionCounts::construction},
    {"find", &InstructionCounts::find},
    {"destruction", &InstructionCounts::destruction},
    {"missed_search", &InstructionCounts::missedSearch},
    {"missed_search_calls", &InstructionCounts::missedSearchCalls},
    {"trees", &InstructionCounts::trees},
};

// "a, b, c" of the leading columns and then the fields' own.
template <typename Fields>
std::string columnList(std::initializer_list<std::string_view> leading, const Fields& fields) {
  std::string out;
  const auto add = [&](std::string_view column) {
    if (!out.empty()) {
      out += ", ";
    }
    out += column;
  };
  for (const auto column : leading) {
    add(column);
  }
  for (const auto& field : fields) {
    add(field.column);
  }
  return out;
}

std::string placeholders(std::size_t count) {
  std::string out;
  for (std::size_t i = 1; i <= count; ++i) {
    out += (i > 1 ? ", $" : "$") + std::to_string(i);
  }
  return out;
}

template <typename Fields>
std::string insertSql(std::string_view table, std::initializer_list<std::string_view> leading,
                      const Fields& fields, std::string_view tail) {
  return "INSERT INTO " + std::string(table) + " (" + columnList(leading, fields) + ") VALUES (" +
         placeholders(leading.size() + std::size(fields)) + ")" + std::string(tail);
}

const std::string& benchInsert() {
  static const std::string sql = insertSql("benches", {}, kBenchFields, " RETURNING id");
  return sql;
}

const std::string& rowInsert() {
  static const std::string sql = insertSql("bench_rows", {"bench_id", "position"}, kRowFields, "");
  return sql;
}

const std::string& runInsert() {
  static const std::string sql = insertSql("runs", {"bench_id"}, kRunFields, " RETURNING id");
  return sql;
}

// All phases of a run in one statement, $1 the run.
const std::string& phaseInsert() {
  static const std::string sql = [] {
    std::string out = "INSERT INTO run_phases (run_id, phase, report_ms) VALUES ";
    for (std::size_t i = 0; i < std::size(kPhases); ++i) {
      out += (i > 0 ? ", ($1, '" : "($1, '") + std::string(kPhases[i].phase) + "', $" +
             std::to_string(i + 2) + ")";
    }
    return out;
  }();
  return sql;
}

const std::string& instructionInsert() {
  static const std::string sql = [] {
    std::string out = "INSERT INTO run_instructions (run_id";
    for (const auto& column : kInstructionColumns) {
      out += ", " + std::string(column.column);
    }
    return out + ") VALUES (" + placeholders(1 + std::size(kInstructionColumns)) + ")";
  }();
  return sql;
}

std::int64_t insertedId(HistoryStore& store, const std::string& sql, std::span<const SqlValue> values) {
  std::int64_t id = 0;
  store.query(sql, values, [&](std::span<const SqlValue> row) { id = integerValue(row[0]); });
  return id;
}

void insert(HistoryStore& store, const std::string& sql, std::span<const SqlValue> values) {
  store.query(sql, values, [](std::span<const SqlValue>) {});
}

template <typename Fields, typename Source>
void appendFields(std::vector<SqlValue>& values, const Fields& fields, const Source& source) {
  for (const auto& field : fields) {
    values.push_back(field.write(source));
  }
}

template <typename Fields, typename Target>
void readFields(std::span<const SqlValue> row, std::size_t first, const Fields& fields, Target& target) {
  for (std::size_t i = 0; i < std::size(fields); ++i) {
    fields[i].read(target, row[first + i]);
  }
}

}  // namespace

std::optional<std::string> labelFault(std::string_view label) {
  if (label.find('\0') != std::string_view::npos) {
    return "it holds a NUL character";
  }
  if (validUtf8(label) != label) {
    return "it is not UTF-8 text";
  }
  return std::nullopt;
}

History::History(std::unique_ptr<HistoryStore> store) : store_(std::move(store)) {
  migrateHistory(*store_);
}

std::int64_t History::record(const BenchResult& result, const MachineContext& context,
                             std::string_view label) {
  if (const auto fault = labelFault(label)) {
    throw HistoryError(HistoryFault::BadLabel, "the label cannot be recorded: " + *fault);
  }
  const auto moment = isoDateMoment(context.date);
  if (!moment) {
    throw HistoryError(HistoryFault::Failed, "the bench was not recorded in " + name() + ": its date \"" +
                                                 storedText(context.date) + "\" is no ISO 8601 date");
  }
  try {
    Transaction transaction(*store_, TransactionKind::Write);
    std::vector<SqlValue> values;
    appendFields(values, kBenchFields,
                 BenchSource{result, context, label, moment->time_since_epoch().count()});
    const auto bench = insertedId(*store_, benchInsert(), values);
    for (std::size_t position = 0; position < result.settings.rows.size(); ++position) {
      values = {bench, count(position)};
      appendFields(values, kRowFields, result.settings.rows[position]);
      insert(*store_, rowInsert(), values);
    }
    for (const auto& run : result.runs) {
      values = {bench};
      appendFields(values, kRunFields, run);
      const auto id = insertedId(*store_, runInsert(), values);
      values = {id};
      for (const auto& phase : kPhases) {
        values.push_back(count(run.phases.*phase.member));
      }
      insert(*store_, phaseInsert(), values);
      if (run.instructions) {
        values = {id};
        for (const auto& column : kInstructionColumns) {
          values.push_back(count(*run.instructions.*column.member));
        }
        insert(*store_, instructionInsert(), values);
      }
    }
    transaction.commit();
    return bench;
  } catch (const HistoryError& error) {
    throw HistoryError(
        error.fault(),
        std::string("the bench was not recorded, and the history is as it was: ") + error.what());
  }
}

std::vector<RecordedBench> History::read(const HistoryQuery& query) {
  const auto filter = benchFilter(query, *store_);
  const std::string chosen = " IN (" + filter.sql + ")";
  std::vector<RecordedBench> benches;
  try {
    Transaction transaction(*store_, TransactionKind::Read);
    std::unordered_map<std::int64_t, std::size_t> benchAt;
    store_->query(
        "SELECT " + columnList({"id"}, kBenchFields) + " FROM benches WHERE id" + chosen + " ORDER BY id",
        filter.parameters, [&](std::span<const SqlValue> row) {
          auto& bench = benches.emplace_back();
          bench.id = integerValue(row[0]);
          readFields(row, 1, kBenchFields, bench);
          benchAt[bench.id] = benches.size() - 1;
        });
    store_->query("SELECT " + columnList({"bench_id", "position"}, kRowFields) +
                      " FROM bench_rows WHERE bench_id" + chosen + " ORDER BY bench_id, position",
                  filter.parameters, [&](std::span<const SqlValue> row) {
                    auto& rows = benches.at(benchAt.at(integerValue(row[0]))).result.settings.rows;
                    if (countValue(row[1]) != rows.size()) {
                      throw WrongValue{"a bench's rows are not numbered one after the other"};
                    }
                    readFields(row, 2, kRowFields, rows.emplace_back());
                  });
    // Each run by its number: the bench it belongs to and its place there.
    std::unordered_map<std::int64_t, std::pair<std::size_t, std::size_t>> runAt;
    store_->query("SELECT " + columnList({"bench_id", "id"}, kRunFields) + " FROM runs WHERE bench_id" +
                      chosen + " ORDER BY id",
                  filter.parameters, [&](std::span<const SqlValue> row) {
                    const auto at = benchAt.at(integerValue(row[0]));
                    auto& runs = benches[at].result.runs;
                    readFields(row, 2, kRunFields, runs.emplace_back());
                    runAt[integerValue(row[1])] = {at, runs.size() - 1};
                  });
    const auto runOf = [&](const SqlValue& id) -> RunRecord& {
      const auto [bench, run] = runAt.at(integerValue(id));
      return benches[bench].result.runs[run];
    };
    store_->query(
        "SELECT p.run_id, p.phase, p.report_ms FROM run_phases p JOIN runs r ON r.id = p.run_id"
        " WHERE r.bench_id" +
            chosen,
        filter.parameters, [&](std::span<const SqlValue> row) {
          auto& run = runOf(row[0]);
          for (const auto& phase : kPhases) {
            if (phase.phase == textValue(row[1])) {
              run.phases.*phase.member = countValue(row[2]);
              return;
            }
          }
          throw WrongValue{"a phase \"" + textValue(row[1]) + "\" that this vantrel does not know"};
        });
    std::string instructions = "SELECT i.run_id";
    for (const auto& column : kInstructionColumns) {
      instructions += ", i." + std::string(column.column);
    }
    instructions += " FROM run_instructions i JOIN runs r ON r.id = i.run_id WHERE r.bench_id" + chosen;
    store_->query(instructions, filter.parameters, [&](std::span<const SqlValue> row) {
      auto& counts = runOf(row[0]).instructions.emplace();
      for (std::size_t i = 0; i < std::size(kInstructionColumns); ++i) {
        counts.*kInstructionColumns[i].member = countValue(row[i + 1]);
      }
    });
    transaction.commit();
  } catch (const WrongValue& wrong) {
    throw HistoryError(HistoryFault::Corrupt, name() + " holds what no vantrel recorded: " + wrong.what);
  } catch (const json::exception& error) {
    throw HistoryError(HistoryFault::Corrupt, name() + " holds what no vantrel recorded: " + error.what());
  } catch (const std::out_of_range&) {
    throw HistoryError(HistoryFault::Corrupt,
                       name() + " holds what no vantrel recorded: a part without its bench");
  }
  return benches;
}

History openHistory(const HistoryLocation& location, HistoryAccess access) {
  if (location.kind == HistoryLocation::Kind::PostgresServer) {
    return History(std::make_unique<PostgresStore>(location.connection, location.name()));
  }
  if (access == HistoryAccess::Record && location.inDataFolder) {
    std::error_code error;
    std::filesystem::create_directories(location.file.parent_path(), error);
    if (error) {
      throw HistoryError(HistoryFault::Unreachable,
                         location.name() + ": its folder cannot be made: " + error.message());
    }
  }
  return History(std::make_unique<SqliteStore>(location.file, access == HistoryAccess::Record
                                                                  ? SqliteStore::Opening::CreateIfMissing
                                                                  : SqliteStore::Opening::Existing));
}

}  // namespace suite
