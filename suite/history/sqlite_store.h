// The history in one SQLite file, written ahead in its log (WAL) so that readers never wait for a writer,
// and writers wait for each other up to a timeout rather than fail at once.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include "suite/history/history_store.h"

namespace suite {

class SqliteStore final : public HistoryStore {
 public:
  enum class Opening { CreateIfMissing, Existing };

  // Opens `file`, made empty when missing and asked; a file that is no database, or that cannot be opened,
  // throws HistoryError.
  SqliteStore(const std::filesystem::path& file, Opening opening);

  const std::string& name() const override { return name_; }
  std::string_view keyColumn() const override { return "INTEGER PRIMARY KEY"; }
  std::string patternCondition(std::string_view column, int parameter) const override;
  std::string patternText(std::span<const PatternPiece> pattern) const override;
  std::string_view tableNames() const override {
    return "SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'";
  }
  void execute(std::string_view sql) override;
  void query(std::string_view sql, std::span<const SqlValue> parameters, const RowReader& reader) override;
  void begin(TransactionKind kind) override;
  void commit() override;
  void rollback() noexcept override;

 private:
  SQLite::Statement& statement(std::string_view sql);

  std::string name_;
  std::unique_ptr<SQLite::Database> database_;
  // Declared after the database, so that they are finalized before it closes.
  std::unordered_map<std::string, SQLite::Statement> statements_;
};

}  // namespace suite
