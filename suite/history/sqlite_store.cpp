#include "suite/history/sqlite_store.h"

#include <sqlite3.h>

#include <chrono>
#include <thread>

#include <SQLiteCpp/Exception.h>

#include "suite/history/history_error.h"

namespace suite {

namespace {

// A writer waits this long for another to finish before it gives up; a record takes milliseconds.
constexpr int kBusyTimeoutMs = 30000;

HistoryFault faultOf(const SQLite::Exception& error) {
  switch (error.getErrorCode() & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
      return HistoryFault::Corrupt;
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH:
      return HistoryFault::Unreachable;
    default:
      return HistoryFault::Failed;
  }
}

HistoryError storeError(const std::string& name, const SQLite::Exception& error) {
  std::string cause = error.what();
  if ((error.getErrorCode() & 0xff) == SQLITE_BUSY) {
    cause += " (another vantrel kept it busy for " + std::to_string(kBusyTimeoutMs / 1000) + " s)";
  }
  return HistoryError(faultOf(error), name + ": " + cause);
}

// Runs `action`, turning SQLite's exceptions into the history's.
template <typename Action>
auto guarded(const std::string& name, Action&& action) {
  try {
    return action();
  } catch (const SQLite::Exception& error) {
    throw storeError(name, error);
  }
}

// Puts the file in WAL mode. Switching a new file takes it alone for a moment, and SQLite does not wait
// for another opener's switch: it is tried again until the busy timeout.
void writeAheadLog(SQLite::Database& database) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
  while (true) {
    try {
      database.exec("PRAGMA journal_mode = WAL");
      return;
    } catch (const SQLite::Exception& error) {
      if ((error.getErrorCode() & 0xff) != SQLITE_BUSY || std::chrono::steady_clock::now() > deadline) {
        throw;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
}

// Resets a statement however its steps end, so that none holds the database's snapshot or lock after it.
class StatementReset {
 public:
  explicit StatementReset(SQLite::Statement& statement) : statement_(statement) {}
  ~StatementReset() { statement_.tryReset(); }
  StatementReset(const StatementReset&) = delete;
  StatementReset& operator=(const StatementReset&) = delete;

 private:
  SQLite::Statement& statement_;
};

}  // namespace

SqliteStore::SqliteStore(const std::filesystem::path& file, Opening opening) : name_(file.string()) {
  if (opening == Opening::Existing && !std::filesystem::exists(file)) {
    throw HistoryError(HistoryFault::Unreachable, name_ + ": there is no history there");
  }
  guarded(name_, [&] {
    // One thread uses a connection at a time: SQLite need not lock it around every call.
    const int flags = SQLite::OPEN_READWRITE | SQLite::OPEN_NOMUTEX |
                      (opening == Opening::CreateIfMissing ? SQLite::OPEN_CREATE : 0);
    database_ = std::make_unique<SQLite::Database>(file, flags, kBusyTimeoutMs);
    // The first statements read the file's header: a file that is no database fails here.
    writeAheadLog(*database_);
    database_->exec("PRAGMA synchronous = FULL");
    database_->exec("PRAGMA foreign_keys = ON");
  });
}

std::string SqliteStore::patternCondition(std::string_view column, int parameter) const {
  return std::string(column) + " GLOB $" + std::to_string(parameter);
}

std::string SqliteStore::patternText(std::span<const PatternPiece> pattern) const {
  return patternWith(pattern, '*', '?', [](std::string& out, char c) {
    // GLOB has no escape character: a bracket of one character matches that character.
    if (c == '*' || c == '?' || c == '[') {
      out += '[';
      out += c;
      out += ']';
    } else {
      out += c;
    }
  });
}

void SqliteStore::execute(std::string_view sql) {
  guarded(name_, [&] { database_->exec(std::string(sql)); });
}

SQLite::Statement& SqliteStore::statement(std::string_view sql) {
  const std::string key(sql);
  auto found = statements_.find(key);
  if (found == statements_.end()) {
    found = statements_.emplace(key, SQLite::Statement(*database_, key)).first;
  }
  return found->second;
}

void SqliteStore::query(std::string_view sql, std::span<const SqlValue> parameters, const RowReader& reader) {
  guarded(name_, [&] {
    auto& prepared = statement(sql);
    StatementReset reset(prepared);
    prepared.clearBindings();
    for (std::size_t i = 0; i < parameters.size(); ++i) {
      std::string parameter(1, '$');
      parameter += std::to_string(i + 1);
      std::visit(
          [&](const auto& value) {
            using Value = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<Value, std::monostate>) {
              prepared.bind(parameter);
            } else {
              prepared.bind(parameter, value);
            }
          },
          parameters[i]);
    }
    std::vector<SqlValue> row;
    while (prepared.executeStep()) {
      const int columns = prepared.getColumnCount();
      row.resize(static_cast<std::size_t>(columns));
      for (int c = 0; c < columns; ++c) {
        const auto column = prepared.getColumn(c);
        auto& value = row[static_cast<std::size_t>(c)];
        switch (column.getType()) {
          case SQLITE_INTEGER:
            value = static_cast<std::int64_t>(column.getInt64());
            break;
          case SQLITE_FLOAT:
            value = column.getDouble();
            break;
          case SQLITE_NULL:
            value = std::monostate{};
            break;
          default:
            value = column.getString();
            break;
        }
      }
      reader(row);
    }
  });
}

void SqliteStore::begin(TransactionKind kind) {
  // A writer takes the write lock at once: one that took it only at its first write could find another
  // writer ahead of it, which no waiting resolves.
  execute(kind == TransactionKind::Read ? "BEGIN" : "BEGIN IMMEDIATE");
}

void SqliteStore::commit() {
  execute("COMMIT");
}

void SqliteStore::rollback() noexcept {
  database_->tryExec("ROLLBACK");
}

}  // namespace suite
