#include "suite/history/history_schema.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "suite/history/history_error.h"

namespace suite {

namespace {

constexpr std::string_view kVersionTable = "history_schema";

// What each version adds to the one before, in SQL that both stores take; "{key}" stands for the store's
// key column. A version once released is never changed. The columns are those the bench's field lists
// name (suite/export/bench_fields.h, through history_columns): a field added there later is a version of
// its own here that adds its column, as "ALTER TABLE run_phases ADD COLUMN cpu_ns BIGINT" would for a
// figure of each phase (an optional field's column takes NULL for the benches recorded before it, any
// other a DEFAULT). A test checks that the newest version holds exactly the columns the fields name.
constexpr std::string_view kVersion1[] = {
    "CREATE TABLE history_schema (version BIGINT NOT NULL)",
    // The machine context and the settings of each bench; lists and maps as JSON texts.
    "CREATE TABLE benches ("
    " id {key},"
    " label TEXT NOT NULL,"
    " date TEXT NOT NULL,"
    " date_utc BIGINT NOT NULL,"
    " host_name TEXT NOT NULL,"
    " cpu_model TEXT NOT NULL,"
    " logical_cpus BIGINT NOT NULL,"
    " cpu_mhz DOUBLE PRECISION NOT NULL,"
    " scaling_governor TEXT NOT NULL,"
    " load_average_1 DOUBLE PRECISION NOT NULL,"
    " load_average_5 DOUBLE PRECISION NOT NULL,"
    " load_average_15 DOUBLE PRECISION NOT NULL,"
    " kernel TEXT NOT NULL,"
    " operating_system TEXT NOT NULL,"
    " vantrel_version TEXT NOT NULL,"
    " compiler TEXT NOT NULL,"
    " build_type TEXT NOT NULL,"
    " sanitized INTEGER NOT NULL,"
    " ld_preload TEXT NOT NULL,"
    " warnings TEXT NOT NULL,"
    " runs BIGINT NOT NULL,"
    " warmup BIGINT NOT NULL,"
    " timeout_ms BIGINT NOT NULL,"
    " twin_dir TEXT NOT NULL,"
    " seed BIGINT NOT NULL,"
    " target_precision DOUBLE PRECISION,"
    " min_runs BIGINT NOT NULL,"
    " pinned_cpus TEXT NOT NULL,"
    " significance DOUBLE PRECISION NOT NULL,"
    " allocators TEXT NOT NULL,"
    " allocator_libraries TEXT NOT NULL,"
    " rounds BIGINT NOT NULL,"
    " reached_precision INTEGER NOT NULL,"
    " interrupted_by BIGINT NOT NULL)",
    "CREATE INDEX benches_by_host ON benches (host_name)",
    // Each row: the edition as its file described it, and the allocator it ran with.
    "CREATE TABLE bench_rows ("
    " bench_id BIGINT NOT NULL REFERENCES benches (id),"
    " position BIGINT NOT NULL,"
    " name TEXT NOT NULL,"
    " allocator TEXT NOT NULL,"
    " edition TEXT NOT NULL,"
    " family TEXT NOT NULL,"
    " design TEXT NOT NULL,"
    " report_format TEXT NOT NULL,"
    " create_button TEXT NOT NULL,"
    " bench_button TEXT NOT NULL,"
    " list_box TEXT NOT NULL,"
    " construction_function TEXT NOT NULL,"
    " find_function TEXT NOT NULL,"
    " destruction_function TEXT NOT NULL,"
    " entries_per_run BIGINT NOT NULL,"
    " program TEXT NOT NULL,"
    " arguments TEXT NOT NULL,"
    " environment TEXT NOT NULL,"
    " microbenchmark TEXT NOT NULL,"
    " edition_file TEXT NOT NULL,"
    " added INTEGER NOT NULL,"
    " PRIMARY KEY (bench_id, position))",
    // Every run in the order it ran, failed ones with their cause.
    "CREATE TABLE runs ("
    " id {key},"
    " bench_id BIGINT NOT NULL,"
    " row_position BIGINT NOT NULL,"
    " round BIGINT NOT NULL,"
    " warmup INTEGER NOT NULL,"
    " error TEXT,"
    " exit_code BIGINT,"
    " start_s DOUBLE PRECISION NOT NULL,"
    " wall_s DOUBLE PRECISION NOT NULL,"
    " cpu_s DOUBLE PRECISION NOT NULL,"
    " user_s DOUBLE PRECISION NOT NULL,"
    " system_s DOUBLE PRECISION NOT NULL,"
    " peak_rss_kib BIGINT NOT NULL,"
    " pinned_busy_s DOUBLE PRECISION,"
    " pinned_span_s DOUBLE PRECISION NOT NULL,"
    " FOREIGN KEY (bench_id, row_position) REFERENCES bench_rows (bench_id, position))",
    "CREATE INDEX runs_by_bench ON runs (bench_id)",
    // One row per phase of a run: the figures of a phase grow as columns.
    "CREATE TABLE run_phases ("
    " run_id BIGINT NOT NULL REFERENCES runs (id),"
    " phase TEXT NOT NULL,"
    " report_ms BIGINT NOT NULL,"
    " PRIMARY KEY (run_id, phase))",
};

constexpr std::string_view kVersion2[] = {
    "ALTER TABLE benches ADD COLUMN instruction_counter TEXT",
    "CREATE TABLE run_instructions ("
    " run_id BIGINT PRIMARY KEY REFERENCES runs (id),"
    " construction BIGINT NOT NULL,"
    " find BIGINT NOT NULL,"
    " destruction BIGINT NOT NULL,"
    " missed_search BIGINT NOT NULL,"
    " missed_search_calls BIGINT NOT NULL,"
    " trees BIGINT NOT NULL)",
};

// The metrics a target precision applies to and the repeats of interfered runs; each run's phases as
// measured (from its trace, or its report: the runs recorded before are taken as their reports gave them),
// and what its process spent in each.
constexpr std::string_view kVersion3[] = {
    "ALTER TABLE benches ADD COLUMN target_metrics TEXT NOT NULL DEFAULT '[]'",
    "ALTER TABLE benches ADD COLUMN repeat_interfered BIGINT NOT NULL DEFAULT 0",
    "ALTER TABLE runs ADD COLUMN step_ms DOUBLE PRECISION NOT NULL DEFAULT 1",
    "ALTER TABLE runs ADD COLUMN traced INTEGER NOT NULL DEFAULT 0",
    "ALTER TABLE run_phases ADD COLUMN measured_ms DOUBLE PRECISION NOT NULL DEFAULT 0",
    "UPDATE run_phases SET measured_ms = report_ms",
    "ALTER TABLE run_phases ADD COLUMN cpu_ns BIGINT",
    "ALTER TABLE run_phases ADD COLUMN off_cpu_ns BIGINT",
    "ALTER TABLE run_phases ADD COLUMN faults BIGINT",
    "ALTER TABLE run_phases ADD COLUMN involuntary_switches BIGINT",
};

constexpr std::array<std::span<const std::string_view>, kHistorySchemaVersion> kMigrations = {
    kVersion1, kVersion2, kVersion3};

std::string withKey(std::string_view sql, std::string_view key) {
  std::string out(sql);
  constexpr std::string_view kKey = "{key}";
  for (auto at = out.find(kKey); at != std::string::npos; at = out.find(kKey, at + key.size())) {
    out.replace(at, kKey.size(), key);
  }
  return out;
}

}  // namespace

int historySchemaVersion(HistoryStore& store) {
  const auto tables = store.tables();
  if (std::find(tables.begin(), tables.end(), kVersionTable) == tables.end()) {
    if (!tables.empty()) {
      throw HistoryError(HistoryFault::Corrupt,
                         store.name() + " is not a vantrel history: it holds other tables");
    }
    return 0;
  }
  const auto rows = store.rows("SELECT version FROM history_schema");
  if (rows.size() != 1 || !std::holds_alternative<std::int64_t>(rows[0][0])) {
    throw HistoryError(HistoryFault::Corrupt,
                       store.name() + " is not a vantrel history: its schema version is lost");
  }
  const auto version = std::get<std::int64_t>(rows[0][0]);
  if (version > kHistorySchemaVersion) {
    throw HistoryError(HistoryFault::NewerSchema,
                       store.name() + " is a history of schema version " + std::to_string(version) +
                           ", newer than this vantrel knows (" + std::to_string(kHistorySchemaVersion) +
                           "): use a newer vantrel");
  }
  if (version < 1) {
    throw HistoryError(
        HistoryFault::Corrupt,
        store.name() + " is not a vantrel history: its schema version is " + std::to_string(version));
  }
  return static_cast<int>(version);
}

void migrateHistory(HistoryStore& store, int version) {
  if (historySchemaVersion(store) == version) {
    return;
  }
  Transaction transaction(store, TransactionKind::Schema);
  // Again under the lock: another vantrel may have migrated it meanwhile.
  const int found = historySchemaVersion(store);
  if (found >= version) {
    return;
  }
  for (int next = found + 1; next <= version; ++next) {
    for (const auto sql : kMigrations[static_cast<std::size_t>(next - 1)]) {
      store.execute(withKey(sql, store.keyColumn()));
    }
  }
  const SqlValue target = std::int64_t{version};
  if (found == 0) {
    store.rows("INSERT INTO history_schema (version) VALUES ($1)", {&target, 1});
  } else {
    store.rows("UPDATE history_schema SET version = $1", {&target, 1});
  }
  transaction.commit();
}

}  // namespace suite
