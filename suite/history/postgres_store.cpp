#include "suite/history/postgres_store.h"

#include <charconv>
#include <cstdlib>
#include <system_error>

#include "suite/history/history_error.h"

namespace suite {

namespace {

// The types of result columns read as numbers (the server's pg_type numbers); every other comes as text.
constexpr Oid kBoolean = 16;
constexpr Oid kBigInteger = 20;
constexpr Oid kSmallInteger = 21;
constexpr Oid kInteger = 23;
constexpr Oid kReal = 700;
constexpr Oid kDouble = 701;

// The key of the advisory lock that a migration holds: "vantrel" in ASCII.
constexpr const char* kSchemaLock = "SELECT pg_advisory_xact_lock(33047211290961516)";

// A server waits this long for a connection unless the URI or PGCONNECT_TIMEOUT says otherwise.
constexpr const char* kConnectTimeoutSeconds = "10";

// libpq's messages end in a line feed and may go on over several lines: one line.
std::string oneLine(std::string_view message) {
  std::string out;
  bool space = false;
  for (const char c : message) {
    if (c == '\n' || c == '\t' || c == '\r' || c == ' ') {
      space = !out.empty();
      continue;
    }
    if (space) {
      out += ' ';
      space = false;
    }
    out += c;
  }
  return out;
}

HistoryFault faultOf(std::string_view state) {
  // Connection, authorisation, a database that is not there, a server shutting down.
  if (state.starts_with("08") || state.starts_with("28") || state == "3D000" || state.starts_with("57P")) {
    return HistoryFault::Unreachable;
  }
  // Damaged data, or tables and columns of the history that are not there.
  if (state == "XX001" || state == "XX002" || state == "42P01" || state == "42703") {
    return HistoryFault::Corrupt;
  }
  return HistoryFault::Failed;
}

// A value as the text that the server reads; a NULL is sent as no text at all.
std::string parameterText(const SqlValue& value) {
  if (const auto* text = std::get_if<std::string>(&value)) {
    return *text;
  }
  char digits[32];
  std::to_chars_result written{digits, {}};
  if (const auto* real = std::get_if<double>(&value)) {
    written = std::to_chars(digits, digits + sizeof digits, *real);
  } else if (const auto* integer = std::get_if<std::int64_t>(&value)) {
    written = std::to_chars(digits, digits + sizeof digits, *integer);
  }
  return std::string(digits, written.ptr);
}

SqlValue resultValue(const PGresult* result, int row, int column) {
  if (PQgetisnull(result, row, column)) {
    return std::monostate{};
  }
  const char* text = PQgetvalue(result, row, column);
  const int length = PQgetlength(result, row, column);
  switch (PQftype(result, column)) {
    case kBoolean:
      return std::int64_t{text[0] == 't' ? 1 : 0};
    case kBigInteger:
    case kSmallInteger:
    case kInteger: {
      std::int64_t value = 0;
      std::from_chars(text, text + length, value);
      return value;
    }
    case kReal:
    case kDouble: {
      double value = 0;
      std::from_chars(text, text + length, value);
      return value;
    }
    default:
      return std::string(text, static_cast<std::size_t>(length));
  }
}

// The server's notices ("relation already exists, skipping") are not for the runner's user.
void dropNotice(void*, const char*) {}

}  // namespace

PostgresStore::PostgresStore(const std::string& connection, std::string name) : name_(std::move(name)) {
  // The URI comes last, so that what it says wins; PGCONNECT_TIMEOUT wins over our default only when the
  // default is not given, so it is left out then.
  std::vector<const char*> keywords = {"application_name"};
  std::vector<const char*> values = {"vantrel"};
  if (std::getenv("PGCONNECT_TIMEOUT") == nullptr) {
    keywords.push_back("connect_timeout");
    values.push_back(kConnectTimeoutSeconds);
  }
  keywords.push_back("dbname");
  values.push_back(connection.c_str());
  keywords.push_back(nullptr);
  values.push_back(nullptr);
  connection_.reset(PQconnectdbParams(keywords.data(), values.data(), 1));
  if (!connection_) {
    throw HistoryError(HistoryFault::Failed, name_ + ": out of memory for the connection");
  }
  PQsetNoticeProcessor(connection_.get(), dropNotice, nullptr);
  startSession();
}

void PostgresStore::startSession() {
  if (PQstatus(connection_.get()) != CONNECTION_OK) {
    throw HistoryError(HistoryFault::Unreachable,
                       name_ + " cannot be reached: " + oneLine(PQerrorMessage(connection_.get())));
  }
  statements_.clear();
  if (PQsetClientEncoding(connection_.get(), "UTF8") != 0) {
    throw HistoryError(HistoryFault::Failed, name_ + ": the server does not take UTF-8: " +
                                                 oneLine(PQerrorMessage(connection_.get())));
  }
  // Doubles written with every digit they need to be read back exactly; backslashes in strings as written.
  execute("SET extra_float_digits = 3");
  execute("SET standard_conforming_strings = on");
}

PostgresStore::Result PostgresStore::checked(PGresult* raw) const {
  Result result(raw);
  const auto status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
  if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
    return result;
  }
  const char* state = result ? PQresultErrorField(result.get(), PG_DIAG_SQLSTATE) : nullptr;
  const char* primary = result ? PQresultErrorField(result.get(), PG_DIAG_MESSAGE_PRIMARY) : nullptr;
  const std::string message = oneLine(primary != nullptr ? primary : PQerrorMessage(connection_.get()));
  if (PQstatus(connection_.get()) == CONNECTION_BAD) {
    throw HistoryError(HistoryFault::Unreachable,
                       name_ + ": the connection to the server was lost: " + message);
  }
  throw HistoryError(state != nullptr ? faultOf(state) : HistoryFault::Failed, name_ + ": " + message);
}

std::string PostgresStore::patternCondition(std::string_view column, int parameter) const {
  return std::string(column) + " LIKE $" + std::to_string(parameter) + " ESCAPE '\\'";
}

std::string PostgresStore::patternText(std::span<const PatternPiece> pattern) const {
  return patternWith(pattern, '%', '_', [](std::string& out, char c) {
    if (c == '%' || c == '_' || c == '\\') {
      out += '\\';
    }
    out += c;
  });
}

void PostgresStore::execute(std::string_view sql) {
  checked(PQexec(connection_.get(), std::string(sql).c_str()));
}

const std::string& PostgresStore::prepared(std::string_view sql, int parameters) {
  const std::string key(sql);
  auto found = statements_.find(key);
  if (found == statements_.end()) {
    const std::string statementName = "vantrel_" + std::to_string(statements_.size() + 1);
    checked(PQprepare(connection_.get(), statementName.c_str(), key.c_str(), parameters, nullptr));
    found = statements_.emplace(key, statementName).first;
  }
  return found->second;
}

void PostgresStore::query(std::string_view sql, std::span<const SqlValue> parameters,
                          const RowReader& reader) {
  std::vector<std::string> texts;
  std::vector<const char*> values;
  texts.reserve(parameters.size());
  for (const auto& parameter : parameters) {
    texts.push_back(parameterText(parameter));
    values.push_back(isNull(parameter) ? nullptr : texts.back().c_str());
  }
  const int count = static_cast<int>(parameters.size());
  const auto& statementName = prepared(sql, count);
  const auto result = checked(
      PQexecPrepared(connection_.get(), statementName.c_str(), count, values.data(), nullptr, nullptr, 0));
  const int rows = PQntuples(result.get());
  const int columns = PQnfields(result.get());
  std::vector<SqlValue> row(static_cast<std::size_t>(columns));
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      row[static_cast<std::size_t>(c)] = resultValue(result.get(), r, c);
    }
    reader(row);
  }
}

void PostgresStore::begin(TransactionKind kind) {
  try {
    beginOnConnection(kind);
  } catch (const HistoryError&) {
    if (PQstatus(connection_.get()) == CONNECTION_OK) {
      throw;
    }
    // The server dropped the connection while the bench ran (a restart, an idle timeout): nothing of a
    // transaction was on it, so it is made again once.
    PQreset(connection_.get());
    startSession();
    beginOnConnection(kind);
  }
}

void PostgresStore::beginOnConnection(TransactionKind kind) {
  switch (kind) {
    case TransactionKind::Read:
      execute("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
      break;
    case TransactionKind::Write:
      execute("BEGIN");
      break;
    case TransactionKind::Schema:
      execute("BEGIN");
      try {
        execute(kSchemaLock);
      } catch (const HistoryError&) {
        rollback();
        throw;
      }
      break;
  }
}

void PostgresStore::commit() {
  execute("COMMIT");
}

void PostgresStore::rollback() noexcept {
  PQclear(PQexec(connection_.get(), "ROLLBACK"));
}

}  // namespace suite
