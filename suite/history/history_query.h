// Which benches of the history to read: by machine, since a date, by label, the last few.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "suite/history/history_store.h"

namespace suite {

struct HistoryQuery {
  std::optional<std::string> machine = {};             // the host name, exactly
  std::optional<std::chrono::sys_seconds> since = {};  // benches dated at this moment or later
  std::optional<std::string> labelPattern = {};        // as labelPattern() reads it
  std::optional<std::size_t> last = {};  // of the benches that the rest matches, the last N recorded
};

// A label pattern: "*" matches any text, "?" any one character, "\" takes the character after it as it is;
// every other character matches itself, case and all.
std::vector<PatternPiece> labelPattern(std::string_view pattern);

// The SELECT of the numbers of the benches that `query` asks for, and the values it binds, for `store`.
struct BenchFilter {
  std::string sql;
  std::vector<SqlValue> parameters;
};
BenchFilter benchFilter(const HistoryQuery& query, const HistoryStore& store);

// The moment of an ISO 8601 date and time with its offset from UTC, as a bench's context gives it
// ("2026-03-29T02:30:00+02:00", an offset with seconds, or "Z"); none for any other text.
std::optional<std::chrono::sys_seconds> isoDateMoment(std::string_view date);

}  // namespace suite
