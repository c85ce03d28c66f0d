/*
 * Supplies the parts of the store interface that need no particular database. Results are gathered
 * through the virtual query(), so a concrete store implements only that call and its own SQL. A
 * transaction is tied to a scope, and values read back are checked against the type the caller
 * expects.
 */
#include "suite/history/history_store.h"

namespace suite {

std::vector<SqlRow> HistoryStore::rows(std::string_view sql, std::span<const SqlValue> parameters) {
  std::vector<SqlRow> out;
  // The row is copied because the span it arrives in is valid only during the call.
  query(sql, parameters, [&](std::span<const SqlValue> row) { out.emplace_back(row.begin(), row.end()); });
  return out;
}

std::vector<std::string> HistoryStore::tables() {
  std::vector<std::string> names;
  query(tableNames(), {}, [&](std::span<const SqlValue> row) { names.push_back(textValue(row[0])); });
  return names;
}

std::string patternWith(std::span<const PatternPiece> pattern, char anyText, char anyCharacter,
                        void (*literal)(std::string& out, char c)) {
  std::string out;
  for (const auto& piece : pattern) {
    switch (piece.kind) {
      case PatternPiece::Kind::AnyText:
        out += anyText;
        break;
      case PatternPiece::Kind::AnyCharacter:
        out += anyCharacter;
        break;
      case PatternPiece::Kind::Literal:
        for (const char c : piece.text) {
          literal(out, c);
        }
        break;
    }
  }
  return out;
}

Transaction::Transaction(HistoryStore& store, TransactionKind kind) : store_(store) {
  store_.begin(kind);
}

// When begin() throws in the constructor this destructor does not run, so nothing is rolled back
// that never began.
Transaction::~Transaction() {
  if (open_) {
    store_.rollback();
  }
}

void Transaction::commit() {
  store_.commit();
  // Cleared only once the store's commit has returned: a commit that throws leaves the transaction
  // open, and the destructor rolls it back.
  open_ = false;
}

std::int64_t integerValue(const SqlValue& value) {
  if (const auto* integer = std::get_if<std::int64_t>(&value)) {
    return *integer;
  }
  throw WrongValue{"an integer was expected"};
}

double realValue(const SqlValue& value) {
  if (const auto* real = std::get_if<double>(&value)) {
    return *real;
  }
  if (const auto* integer = std::get_if<std::int64_t>(&value)) {
    return static_cast<double>(*integer);
  }
  throw WrongValue{"a number was expected"};
}

const std::string& textValue(const SqlValue& value) {
  if (const auto* text = std::get_if<std::string>(&value)) {
    return *text;
  }
  throw WrongValue{"a text was expected"};
}

bool isNull(const SqlValue& value) {
  return std::holds_alternative<std::monostate>(value);
}

}  // namespace suite
