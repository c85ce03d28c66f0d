// The history's tables, one schema for every store, with its version and the migrations between versions.
#pragma once

#include "suite/history/history_store.h"

namespace suite {

// Version 1: the benches with their machine and settings, their rows, the runs and their phases.
// Version 2: the instruction counts of counted runs, and the counter a bench counted with.
// Version 3: each run's phases as measured, its resolution and its process's usage per phase; the
// metrics of a target precision and the repeats of interfered runs.
constexpr int kHistorySchemaVersion = 3;

// The schema version of the store's database; 0 when it holds no tables at all. A database that holds
// other tables and no history, or a history of a newer version than this vantrel's, throws HistoryError.
int historySchemaVersion(HistoryStore& store);

// Brings the store's database to `version` (the newest by default, older ones for tests of the
// migrations): a new database gets every table, an older one what each later version adds, all in one
// transaction while any other migration waits; one at `version` already is not touched.
void migrateHistory(HistoryStore& store, int version = kHistorySchemaVersion);

}  // namespace suite
