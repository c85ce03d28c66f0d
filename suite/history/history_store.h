// The narrow interface between the history and the database that keeps it: statements with bound values
// and transactions. The SQLite store (sqlite_store) and the PostgreSQL store (postgres_store) stand behind
// it; the schema and the records above it are written once for both.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace suite {

// A value bound to a statement or read from a result: NULL, a 64-bit integer, a double or a text.
using SqlValue = std::variant<std::monostate, std::int64_t, double, std::string>;
using SqlRow = std::vector<SqlValue>;
// Called once for each row of a result, in order; the row is valid only during the call.
using RowReader = std::function<void(std::span<const SqlValue> row)>;

enum class TransactionKind {
  Read,    // several queries that see one state of the database
  Write,   // a record; a store that can lets other records go on beside it
  Schema,  // a migration: every other transaction that writes waits for it
};

// One piece of a label pattern: text to match as it is, any text, or any one character.
struct PatternPiece {
  enum class Kind { Literal, AnyText, AnyCharacter };
  Kind kind = Kind::Literal;
  std::string text;  // for a literal
};

// `pattern` in a store's own syntax: its two wildcards, and each character of a literal as `literal`
// writes it (escaped where the store's syntax needs it).
std::string patternWith(std::span<const PatternPiece> pattern, char anyText, char anyCharacter,
                        void (*literal)(std::string& out, char c));

// A store's faults are thrown as HistoryError (history_error.h), naming the database.
class HistoryStore {
 public:
  virtual ~HistoryStore() = default;

  // The database as messages name it: the file, or the server's address without its password.
  virtual const std::string& name() const = 0;

  // The SQL of a table's own key column, numbered as rows are added.
  virtual std::string_view keyColumn() const = 0;
  // The SQL condition that `column` matches the pattern bound as $`parameter`, and the text to bind.
  virtual std::string patternCondition(std::string_view column, int parameter) const = 0;
  virtual std::string patternText(std::span<const PatternPiece> pattern) const = 0;

  // The SELECT of the names of the database's tables (in the schema it works in).
  virtual std::string_view tableNames() const = 0;

  // Runs one statement without parameters, such as one that makes a table.
  virtual void execute(std::string_view sql) = 0;
  // Runs one statement with `parameters` bound to $1, $2 ..., which the text names; each row of its result
  // goes to `reader`. A statement is prepared at its first use and kept for the next.
  virtual void query(std::string_view sql, std::span<const SqlValue> parameters, const RowReader& reader) = 0;

  virtual void begin(TransactionKind kind) = 0;
  virtual void commit() = 0;
  virtual void rollback() noexcept = 0;

  // The rows of a statement's result, kept.
  std::vector<SqlRow> rows(std::string_view sql, std::span<const SqlValue> parameters = {});
  // The names of the database's tables.
  std::vector<std::string> tables();
};

// A transaction that is rolled back unless committed, as when an exception leaves its scope.
class Transaction {
 public:
  Transaction(HistoryStore& store, TransactionKind kind);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  void commit();

 private:
  HistoryStore& store_;
  bool open_ = true;
};

// A value read back that is not of the type its column holds: a database that another program changed.
struct WrongValue {
  std::string what;
};

// The value as its column holds it; anything else throws WrongValue. A real accepts an integer, which
// SQLite may hand back for a whole number.
std::int64_t integerValue(const SqlValue& value);
double realValue(const SqlValue& value);
const std::string& textValue(const SqlValue& value);
bool isNull(const SqlValue& value);

}  // namespace suite
