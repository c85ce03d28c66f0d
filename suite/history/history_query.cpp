#include "suite/history/history_query.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace suite {

namespace {

// The number of `width` digits at `at` in `text`, within [low, high].
std::optional<int> digits(std::string_view text, std::size_t at, std::size_t width, int low, int high) {
  if (at + width > text.size()) {
    return std::nullopt;
  }
  int value = 0;
  for (std::size_t i = at; i < at + width; ++i) {
    if (text[i] < '0' || text[i] > '9') {
      return std::nullopt;
    }
    value = value * 10 + (text[i] - '0');
  }
  if (value < low || value > high) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

std::vector<PatternPiece> labelPattern(std::string_view pattern) {
  std::vector<PatternPiece> pieces;
  const auto literal = [&](char c) {
    if (pieces.empty() || pieces.back().kind != PatternPiece::Kind::Literal) {
      pieces.push_back({PatternPiece::Kind::Literal, {}});
    }
    pieces.back().text += c;
  };
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c == '*') {
      if (pieces.empty() || pieces.back().kind != PatternPiece::Kind::AnyText) {
        pieces.push_back({PatternPiece::Kind::AnyText, {}});
      }
    } else if (c == '?') {
      pieces.push_back({PatternPiece::Kind::AnyCharacter, {}});
    } else if (c == '\\' && i + 1 < pattern.size()) {
      literal(pattern[++i]);
    } else {
      literal(c);
    }
  }
  return pieces;
}

BenchFilter benchFilter(const HistoryQuery& query, const HistoryStore& store) {
  BenchFilter filter;
  std::vector<std::string> conditions;
  const auto bind = [&](SqlValue value) {
    filter.parameters.push_back(std::move(value));
    return static_cast<int>(filter.parameters.size());
  };
  if (query.machine) {
    conditions.push_back("host_name = $" + std::to_string(bind(*query.machine)));
  }
  if (query.since) {
    conditions.push_back("date_utc >= $" +
                         std::to_string(bind(std::int64_t{query.since->time_since_epoch().count()})));
  }
  if (query.labelPattern) {
    const auto pieces = labelPattern(*query.labelPattern);
    conditions.push_back(store.patternCondition("label", bind(store.patternText(pieces))));
  }
  filter.sql = "SELECT id FROM benches";
  for (std::size_t i = 0; i < conditions.size(); ++i) {
    filter.sql += (i == 0 ? " WHERE " : " AND ") + conditions[i];
  }
  if (query.last) {
    const auto last = std::min<std::size_t>(*query.last, std::numeric_limits<std::int64_t>::max());
    filter.sql += " ORDER BY id DESC LIMIT $" + std::to_string(bind(static_cast<std::int64_t>(last)));
  }
  return filter;
}

std::optional<std::chrono::sys_seconds> isoDateMoment(std::string_view date) {
  using namespace std::chrono;
  // "YYYY-MM-DDTHH:MM:SS" and then the offset.
  if (date.size() < 20 || date[4] != '-' || date[7] != '-' || date[10] != 'T' || date[13] != ':' ||
      date[16] != ':') {
    return std::nullopt;
  }
  const auto year = digits(date, 0, 4, 0, 9999);
  const auto month = digits(date, 5, 2, 1, 12);
  const auto day = digits(date, 8, 2, 1, 31);
  const auto hour = digits(date, 11, 2, 0, 23);
  const auto minute = digits(date, 14, 2, 0, 59);
  const auto second = digits(date, 17, 2, 0, 60);
  if (!year || !month || !day || !hour || !minute || !second) {
    return std::nullopt;
  }
  const year_month_day calendar{std::chrono::year(*year), std::chrono::month(static_cast<unsigned>(*month)),
                                std::chrono::day(static_cast<unsigned>(*day))};
  if (!calendar.ok()) {
    return std::nullopt;
  }
  seconds offset{0};
  const auto zone = date.substr(19);
  if (zone != "Z") {
    // "+HH:MM" or "+HH:MM:SS".
    if ((zone.size() != 6 && zone.size() != 9) || (zone[0] != '+' && zone[0] != '-') || zone[3] != ':' ||
        (zone.size() == 9 && zone[6] != ':')) {
      return std::nullopt;
    }
    const auto hours = digits(zone, 1, 2, 0, 23);
    const auto minutes = digits(zone, 4, 2, 0, 59);
    const auto extra = zone.size() == 9 ? digits(zone, 7, 2, 0, 59) : std::optional<int>(0);
    if (!hours || !minutes || !extra) {
      return std::nullopt;
    }
    offset = std::chrono::hours(*hours) + std::chrono::minutes(*minutes) + seconds(*extra);
    if (zone[0] == '-') {
      offset = -offset;
    }
  }
  return sys_days(calendar) + std::chrono::hours(*hour) + std::chrono::minutes(*minute) + seconds(*second) -
         offset;
}

}  // namespace suite
