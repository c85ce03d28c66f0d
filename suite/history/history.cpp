/*
 * Turns a bench into rows of five tables and back, through a HistoryStore that hides which
 * database is used. The statements and their bound values come from the same field lists, so their
 * order agrees; only the few leading columns are matched by hand. record() inserts parent rows
 * first, as later rows carry their numbers. read() goes through the tables parents first too,
 * mapping database numbers to positions in its vectors.
 */
#include "suite/history/history.h"

#include <filesystem>
#include <iterator>
#include <span>
#include <stdexcept>
#include <unordered_map>
#include <utility>

#include <nlohmann/json.hpp>

#include "suite/export/bench_fields.h"
#include "suite/history/history_columns.h"
#include "suite/history/history_error.h"
#include "suite/history/history_schema.h"
#include "suite/history/postgres_store.h"
#include "suite/history/sqlite_store.h"
#include "suite/util/latin1.h"

namespace suite {

namespace {

using nlohmann::json;

// The columns of `table` that its fields name.
const TableColumns& tableColumns(std::string_view table) {
  // Built on the first call and kept until the program ends, so the references handed out stay
  // valid.
  static const auto tables = historyColumns();
  for (const auto& columns : tables) {
    if (columns.table == table) {
      return columns;
    }
  }
  throw std::logic_error("no table " + std::string(table));
}

// "a, b, c" of the leading columns and then the fields' own, each after `prefix`.
std::string columnList(std::initializer_list<std::string_view> leading, std::string_view table,
                       std::string_view prefix = {}) {
  std::string out;
  const auto add = [&](std::string_view column) {
    if (!out.empty()) {
      out += ", ";
    }
    out += prefix;
    out += column;
  };
  for (const auto column : leading) {
    add(column);
  }
  for (const auto& column : tableColumns(table).fields) {
    add(column.name);
  }
  return out;
}

// "$first, $first+1, ..." for `count` values.
std::string placeholders(std::size_t first, std::size_t count) {
  // With `first` 2 and `count` 3 this gives "$2, $3, $4"; a count of 0 gives an empty text.
  std::string out;
  for (std::size_t i = first; i < first + count; ++i) {
    out += (i > first ? ", $" : "$") + std::to_string(i);
  }
  return out;
}

// The INSERT of one row of `table`: its own columns but the key that numbers it, then its fields'.
std::string insertSql(std::string_view table, std::string_view tail) {
  const auto& columns = tableColumns(table);
  std::vector<std::string_view> own;
  // The database numbers the row, so `id` is left out and callers bind the other own columns
  // first: for benches label, date_utc, then the fields.
  for (const auto column : columns.own) {
    if (column != "id") {
      own.push_back(column);
    }
  }
  std::string names;
  for (const auto column : own) {
    names += std::string(column) + ", ";
  }
  return "INSERT INTO " + std::string(table) + " (" + names + columnList({}, table) + ") VALUES (" +
         placeholders(1, own.size() + columns.fields.size()) + ")" + std::string(tail);
}

const std::string& benchInsert() {
  static const std::string sql = insertSql("benches", " RETURNING id");
  return sql;
}

const std::string& rowInsert() {
  static const std::string sql = insertSql("bench_rows", "");
  return sql;
}

const std::string& runInsert() {
  static const std::string sql = insertSql("runs", " RETURNING id");
  return sql;
}

const std::string& instructionInsert() {
  static const std::string sql = insertSql("run_instructions", "");
  return sql;
}

// All `phases` rows of a run in one statement, $1 the run.
const std::string& phaseInsert(std::size_t phases) {
  // The text is made for the first call's `phases` and reused afterwards, so each call has to
  // bring the same count.
  static const std::string sql = [phases] {
    // One for the phase's name, then its figures; the run is not counted, as the rows share $1.
    // With 3 figures the width is 4, and two phases give "($1, $2, $3, $4, $5), ($1, $6, $7, $8,
    // $9)".
    const std::size_t width = 1 + tableColumns("run_phases").fields.size();
    std::string out =
        "INSERT INTO run_phases (" + columnList({"run_id", "phase"}, "run_phases") + ") VALUES ";
    for (std::size_t i = 0; i < phases; ++i) {
      out += (i > 0 ? ", ($1, " : "($1, ") + placeholders(2 + i * width, width) + ")";
    }
    return out;
  }();
  return sql;
}

// Needs a statement that ends in RETURNING id: the number is taken from the row handed to the
// callback, and stays 0 if none comes.
std::int64_t insertedId(HistoryStore& store, const std::string& sql, std::span<const SqlValue> values) {
  std::int64_t id = 0;
  store.query(sql, values, [&](std::span<const SqlValue> row) { id = integerValue(row[0]); });
  return id;
}

void insert(HistoryStore& store, const std::string& sql, std::span<const SqlValue> values) {
  store.query(sql, values, [](std::span<const SqlValue>) {});
}

}  // namespace

std::optional<std::string> labelFault(std::string_view label) {
  if (label.find('\0') != std::string_view::npos) {
    return "it holds a NUL character";
  }
  // The label is refused rather than repaired: if validUtf8 had to change it, it was not UTF-8.
  if (validUtf8(label) != label) {
    return "it is not UTF-8 text";
  }
  return std::nullopt;
}

// The body must use the member, since the parameter is empty after the move. When migration
// throws, no History comes into being.
History::History(std::unique_ptr<HistoryStore> store) : store_(std::move(store)) {
  migrateHistory(*store_);
}

std::int64_t History::record(const BenchResult& result, const MachineContext& context,
                             std::string_view label) {
  // Label and date are checked before the transaction opens, so refusing either touches no table.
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
    ColumnWriter benchColumns;
    // These stand for label and date_utc and must be in place before contextFields appends the
    // rest, because benchInsert lists its columns in that order.
    benchColumns.values = {storedText(label), std::int64_t{moment->time_since_epoch().count()}};
    fields::contextFields(benchColumns, result, context);
    const auto bench = insertedId(*store_, benchInsert(), benchColumns.values);
    const auto& settings = result.settings;
    for (std::size_t position = 0; position < settings.rows.size(); ++position) {
      ColumnWriter row;
      row.values = {bench, static_cast<std::int64_t>(position)};
      fields::rowFields(row, settings.rows[position], settings);
      insert(*store_, rowInsert(), row.values);
    }
    const fields::RowName rowName(settings);
    for (const auto& run : result.runs) {
      ColumnWriter runRow;
      runRow.values = {bench};
      fields::runFields(runRow, run, settings, rowName);
      const auto id = insertedId(*store_, runInsert(), runRow.values);
      PhaseWriter phases;
      fields::phaseFields(phases, run);
      // $1 is the run; each phase then adds its name and its figures, in the groups that
      // phaseInsert numbers.
      std::vector<SqlValue> values = {id};
      for (auto& phase : phases.rows) {
        values.emplace_back(std::string(phase.phase));
        std::move(phase.values.begin(), phase.values.end(), std::back_inserter(values));
      }
      insert(*store_, phaseInsert(phases.rows.size()), values);
      // A run without counts gets no row, and read() fills `instructions` only for runs that have
      // one.
      if (run.instructions) {
        ColumnWriter counts;
        counts.values = {id};
        fields::instructionFields(counts, *run.instructions);
        insert(*store_, instructionInsert(), counts.values);
      }
    }
    transaction.commit();
    return bench;
  } catch (const HistoryError& error) {
    // `transaction` has already been destroyed when this handler runs. The original fault is kept,
    // so callers can still tell the cases apart.
    throw HistoryError(
        error.fault(),
        std::string("the bench was not recorded, and the history is as it was: ") + error.what());
  }
}

std::vector<RecordedBench> History::read(const HistoryQuery& query) {
  const auto filter = benchFilter(query, *store_);
  // The filter is repeated as a subquery in all five statements, with the same parameters; the
  // shared read transaction keeps its choice of benches the same throughout.
  const std::string chosen = " IN (" + filter.sql + ")";
  std::vector<RecordedBench> benches;
  try {
    Transaction transaction(*store_, TransactionKind::Read);
    // Holds positions rather than pointers, because `benches` may move its elements as it grows.
    std::unordered_map<std::int64_t, std::size_t> benchAt;
    store_->query("SELECT " + columnList({"id", "label"}, "benches") + " FROM benches WHERE id" + chosen +
                      " ORDER BY id",
                  filter.parameters, [&](std::span<const SqlValue> row) {
                    auto& bench = benches.emplace_back();
                    bench.id = integerValue(row[0]);
                    bench.label = textValue(row[1]);
                    // Skips id and label. The reader takes the remaining values strictly in order,
                    // so a column added to the leading ones must change this offset too.
                    ColumnReader reader(row.subspan(2));
                    fields::contextFields(reader, bench.result, bench.context);
                    benchAt[bench.id] = benches.size() - 1;
                  });
    store_->query("SELECT " + columnList({"bench_id", "position"}, "bench_rows") +
                      " FROM bench_rows WHERE bench_id" + chosen + " ORDER BY bench_id, position",
                  filter.parameters, [&](std::span<const SqlValue> row) {
                    auto& settings = benches.at(benchAt.at(integerValue(row[0]))).result.settings;
                    // The position must equal the number of rows already read: 0, 1, 3 fails at
                    // the third, where 3 meets 2. The comparison is by value across signedness, so
                    // -1 is refused too.
                    if (std::cmp_not_equal(integerValue(row[1]), settings.rows.size())) {
                      throw WrongValue{"a bench's rows are not numbered one after the other"};
                    }
                    ColumnReader reader(row.subspan(2));
                    fields::rowFields(reader, settings.rows.emplace_back(), settings);
                  });
    // Made only now because a RowName is built from a bench's settings, whose rows are complete
    // after the query above; entry n belongs to benches[n].
    std::vector<fields::RowName> rowNames;
    rowNames.reserve(benches.size());
    for (const auto& bench : benches) {
      rowNames.emplace_back(bench.result.settings);
    }
    // Each run by its number: the bench it belongs to and its place there.
    std::unordered_map<std::int64_t, std::pair<std::size_t, std::size_t>> runAt;
    store_->query("SELECT " + columnList({"bench_id", "id"}, "runs") + " FROM runs WHERE bench_id" + chosen +
                      " ORDER BY id",
                  filter.parameters, [&](std::span<const SqlValue> row) {
                    const auto at = benchAt.at(integerValue(row[0]));
                    auto& result = benches[at].result;
                    auto& run = result.runs.emplace_back();
                    ColumnReader reader(row.subspan(2));
                    fields::runFields(reader, run, result.settings, rowNames[at]);
                    // A run names its row by index, so with 2 rows only 0 and 1 pass.
                    if (run.row >= result.settings.rows.size()) {
                      throw WrongValue{"a run of a row that its bench does not have"};
                    }
                    runAt[integerValue(row[1])] = {at, result.runs.size() - 1};
                  });
    const auto runOf = [&](const SqlValue& id) -> RunRecord& {
      // An unknown run makes at() throw std::out_of_range, which the last handler below turns into
      // a Corrupt fault; the benchAt lookups fail the same way.
      const auto [bench, run] = runAt.at(integerValue(id));
      return benches[bench].result.runs[run];
    };
    // Needs no ORDER BY: each row finds its run by number and its place in the run by phase name.
    store_->query(
        "SELECT " + columnList({"run_id", "phase"}, "run_phases", "p.") +
            " FROM run_phases p JOIN runs r ON r.id = p.run_id WHERE r.bench_id" + chosen,
        filter.parameters, [&](std::span<const SqlValue> row) {
          PhaseReader reader(textValue(row[1]), row.subspan(2));
          fields::phaseFields(reader, runOf(row[0]));
          // A reader takes only figures whose phase name matches the row's, so without this check
          // a row of an unknown phase would be dropped silently.
          if (!reader.matched()) {
            throw WrongValue{"a phase \"" + textValue(row[1]) + "\" that this vantrel does not know"};
          }
        });
    store_->query("SELECT " + columnList({"run_id"}, "run_instructions", "i.") +
                      " FROM run_instructions i JOIN runs r ON r.id = i.run_id WHERE r.bench_id" + chosen,
                  filter.parameters, [&](std::span<const SqlValue> row) {
                    ColumnReader reader(row.subspan(1));
                    fields::instructionFields(reader, runOf(row[0]).instructions.emplace());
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

std::map<std::string, std::size_t> History::machines() {
  std::map<std::string, std::size_t> out;
  try {
    Transaction transaction(*store_, TransactionKind::Read);
    // Grouping yields each host name once, so no entry overwrites another.
    store_->query("SELECT host_name, COUNT(*) FROM benches GROUP BY host_name", {},
                  [&](std::span<const SqlValue> row) {
                    out[textValue(row[0])] = static_cast<std::size_t>(integerValue(row[1]));
                  });
    transaction.commit();
  } catch (const WrongValue& wrong) {
    throw HistoryError(HistoryFault::Corrupt, name() + " holds what no vantrel recorded: " + wrong.what);
  }
  return out;
}

History openHistory(const HistoryLocation& location, HistoryAccess access) {
  if (location.kind == HistoryLocation::Kind::PostgresServer) {
    return History(std::make_unique<PostgresStore>(location.connection, location.name()));
  }
  // Folders are made only when recording into the data folder; create_directories reports no error
  // for those already there.
  if (access == HistoryAccess::Record && location.inDataFolder) {
    std::error_code error;
    std::filesystem::create_directories(location.file.parent_path(), error);
    if (error) {
      throw HistoryError(HistoryFault::Unreachable,
                         location.name() + ": its folder cannot be made: " + error.message());
    }
  }
  // Read access rules out making the file, but the History constructor still runs migrateHistory
  // on it.
  return History(std::make_unique<SqliteStore>(location.file, access == HistoryAccess::Record
                                                                  ? SqliteStore::Opening::CreateIfMissing
                                                                  : SqliteStore::Opening::Existing));
}

}  // namespace suite
