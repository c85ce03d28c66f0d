// The history's columns, made from the bench's field lists (suite/export/bench_fields.h) by visitors of
// its own: each field is a column named by its key (or its fields::Column), of the SQL type its C++ type
// asks for, bound from a record and read back into one. A field added to those lists is a column of its
// table, which a migration adds (history_schema).
//
// A value of a plain type is kept as that type holds it: a number, a flag as 0 or 1, a text, a time span
// as its count, an optional as NULL when empty; anything else (an allocator, a list, a map) as its rule
// writes it in the export, a JSON string as its text and any other JSON as JSON text.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "suite/export/json_fields.h"
#include "suite/history/history_store.h"
#include "suite/util/json_text.h"

namespace suite {

// `text` as the history keeps it: valid UTF-8, a NUL character as U+FFFD (no PostgreSQL text holds one).
std::string storedText(std::string_view text);

// A column as a table of the history declares it.
struct ColumnInfo {
  const char* name;
  const char* type;  // "BIGINT", "DOUBLE PRECISION", "INTEGER" (a flag) or "TEXT"
  bool nullable;

  friend bool operator==(const ColumnInfo& a, const ColumnInfo& b) {
    return std::string_view(a.name) == b.name && std::string_view(a.type) == b.type &&
           a.nullable == b.nullable;
  }
};

namespace cells {

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {
  using Inner = T;
};

template <class T>
struct IsDuration : std::false_type {};
template <class Rep, class Period>
struct IsDuration<std::chrono::duration<Rep, Period>> : std::true_type {};

// A rule that keeps its value as a plain type of its own (`Stored`, made by `stored(value)` and put back by
// `restore(stored, value)`): a figure inside an optional part of a record, say. Its column is that type's.
template <class Rule>
concept StoresItsOwn = requires {
  typename Rule::Stored;
};

template <class T>
constexpr ColumnInfo info(const char* name) {
  if constexpr (IsOptional<T>::value) {
    auto inner = info<typename IsOptional<T>::Inner>(name);
    inner.nullable = true;
    return inner;
  } else if constexpr (std::is_same_v<T, bool>) {
    return {name, "INTEGER", false};
  } else if constexpr (std::is_integral_v<T> || IsDuration<T>::value) {
    return {name, "BIGINT", false};
  } else if constexpr (std::is_floating_point_v<T>) {
    return {name, "DOUBLE PRECISION", false};
  } else {
    return {name, "TEXT", false};
  }
}

// The column of a value of type T written through `Rule`.
template <class T, class Rule>
constexpr ColumnInfo columnInfo(const char* name) {
  if constexpr (StoresItsOwn<Rule>) {
    return info<typename Rule::Stored>(name);
  } else {
    return info<T>(name);
  }
}

// A value as its column holds it.
template <class T, class Rule>
SqlValue cell(const T& value, const Rule& rule) {
  if constexpr (StoresItsOwn<Rule>) {
    return cell(rule.stored(value), fields::Range{});
  } else if constexpr (IsOptional<T>::value) {
    return value ? cell(*value, rule) : SqlValue();
  } else if constexpr (std::is_same_v<T, bool>) {
    return std::int64_t{value ? 1 : 0};
  } else if constexpr (std::is_integral_v<T>) {
    // Unsigned counts keep their 64 bits in the signed column.
    return static_cast<std::int64_t>(value);
  } else if constexpr (IsDuration<T>::value) {
    return static_cast<std::int64_t>(value.count());
  } else if constexpr (std::is_floating_point_v<T>) {
    return static_cast<double>(value);
  } else if constexpr (std::is_same_v<T, std::string>) {
    return storedText(value);
  } else if constexpr (std::is_same_v<T, std::filesystem::path>) {
    return storedText(value.string());
  } else {
    const auto written = fields::detail::write(value, rule);
    return written.is_string() ? storedText(written.template get<std::string>()) : dumpJson(written);
  }
}

// A value read back from its column; one of another type throws WrongValue, naming the column.
template <class T, class Rule>
void read(const SqlValue& value, const char* name, T& out, const Rule& rule) {
  if constexpr (StoresItsOwn<Rule>) {
    typename Rule::Stored stored{};
    read(value, name, stored, fields::Range{});
    rule.restore(stored, out);
  } else if constexpr (IsOptional<T>::value) {
    if (isNull(value)) {
      out.reset();
      return;
    }
    typename IsOptional<T>::Inner item{};
    read(value, name, item, rule);
    out = std::move(item);
  } else if constexpr (std::is_same_v<T, bool>) {
    out = integerValue(value) != 0;
  } else if constexpr (std::is_integral_v<T>) {
    out = static_cast<T>(integerValue(value));
  } else if constexpr (IsDuration<T>::value) {
    out = T(integerValue(value));
  } else if constexpr (std::is_floating_point_v<T>) {
    out = static_cast<T>(realValue(value));
  } else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, std::filesystem::path>) {
    out = textValue(value);
  } else {
    const auto& text = textValue(value);
    try {
      const auto stored = std::is_enum_v<T> ? nlohmann::json(text) : nlohmann::json::parse(text);
      fields::detail::read(stored, name, out, rule);
    } catch (const nlohmann::json::exception&) {
      throw WrongValue{std::string("its ") + name + " is no JSON text"};
    } catch (const fields::WrongField& wrong) {
      throw WrongValue{wrong.cause};
    }
  }
}

// The columns a field takes: one, or one per element of an array spread over a fields::Column.
template <class T, class Where, class Each>
void eachColumn(const char* key, T& value, const Where& where, const Each& each) {
  if constexpr (std::is_same_v<Where, fields::KeyColumn>) {
    each(key, value);
  } else if constexpr (std::tuple_size_v<decltype(where.names)> == 1) {
    each(where.names[0], value);
  } else {
    static_assert(std::tuple_size_v<decltype(where.names)> == std::tuple_size_v<std::remove_const_t<T>>,
                  "an array spreads over one column per element");
    for (std::size_t i = 0; i < value.size(); ++i) {
      each(where.names[i], value[i]);
    }
  }
}

template <class Self>
struct Later;

// What both visitors of one table leave to others: the parts kept in tables of their own.
template <class Self>
struct OneTable {
  template <class Make>
  void derived(const char*, const Make&) {}
  template <class Fields>
  void object(const char*, const Fields& fields) {
    fields(static_cast<Self&>(*this));
  }
  template <class Fields>
  void when(bool, const Fields& fields) {
    fields(static_cast<Self&>(*this));
  }
  template <class Fields>
  void phases(const char*, const Fields&) {}
  template <class Item, class Fields>
  void optional(const char*, Item&, const Fields&) {}
  template <class Items, class Fields>
  void array(const char*, Items&, const Fields&) {}
  // Fields added in a later version of the export are columns like the others.
  Later<Self> since(int) { return {static_cast<Self*>(this)}; }
};

// The visitor itself, as since() hands it on: a copy of it would keep the fields for itself.
template <class Self>
struct Later {
  Self* self;

  template <class... Arguments>
  void field(Arguments&&... arguments) {
    self->field(std::forward<Arguments>(arguments)...);
  }
  template <class... Arguments>
  void unexported(Arguments&&... arguments) {
    self->unexported(std::forward<Arguments>(arguments)...);
  }
  template <class Fields>
  void when(bool shown, const Fields& fields) {
    self->when(shown, fields);
  }
  template <class Fields>
  void phases(const char* key, const Fields& fields) {
    self->phases(key, fields);
  }
};

}  // namespace cells

// The columns of a record's fields in one table and the values it binds to them, in the order its
// field list names them.
class ColumnWriter : public cells::OneTable<ColumnWriter> {
 public:
  std::vector<ColumnInfo> columns;
  std::vector<SqlValue> values;

  template <class T, class Rule = fields::Range, class Where = fields::KeyColumn>
  void field(const char* key, const T& value, const Rule& rule = {}, const Where& where = {}) {
    cells::eachColumn(key, value, where, [&](const char* name, const auto& item) {
      columns.push_back(cells::columnInfo<std::remove_cvref_t<decltype(item)>, Rule>(name));
      values.push_back(cells::cell(item, rule));
    });
  }
  template <class T, class Rule = fields::Range>
  void unexported(const char* key, const T& value, const Rule& rule = {}) {
    field(key, value, rule);
  }
};

// A record read back from the values of a row, in the order ColumnWriter bound them.
class ColumnReader : public cells::OneTable<ColumnReader> {
 public:
  explicit ColumnReader(std::span<const SqlValue> row) : row_(row) {}

  template <class T, class Rule = fields::Range, class Where = fields::KeyColumn>
  void field(const char* key, T& value, const Rule& rule = {}, const Where& where = {}) {
    cells::eachColumn(key, value, where, [&](const char* name, auto& item) {
      if (next_ >= row_.size()) {
        throw WrongValue{"a row with too few columns"};
      }
      cells::read(row_[next_++], name, item, rule);
    });
  }
  template <class T, class Rule = fields::Range>
  void unexported(const char* key, T& value, const Rule& rule = {}) {
    field(key, value, rule);
  }

 private:
  std::span<const SqlValue> row_;
  std::size_t next_ = 0;
};

// The figures of a run's phases as rows of their own, one a phase: each `phases` field of the list a
// column, each of its members a row.
class PhaseWriter {
 public:
  struct Row {
    const char* phase;
    std::vector<SqlValue> values;  // in the order of `columns`
  };
  std::vector<ColumnInfo> columns;
  std::vector<Row> rows;

  template <class Fields>
  void phases(const char* key, const Fields& fields) {
    Cells cells{*this, key};
    fields(cells);
  }
  // Figures added in a later version of the export are columns like the others.
  PhaseWriter& since(int) { return *this; }

 private:
  struct Cells {
    PhaseWriter& writer;
    const char* column;

    template <class T, class Rule = fields::Range>
    void field(const char* phase, const T& value, const Rule& rule = {}) {
      auto& rows = writer.rows;
      auto found = rows.begin();
      while (found != rows.end() && std::string_view(found->phase) != phase) {
        ++found;
      }
      if (found == rows.end()) {
        found = rows.insert(rows.end(), Row{phase, {}});
      }
      if (found == rows.begin()) {
        writer.columns.push_back(cells::columnInfo<T, Rule>(column));
      }
      found->values.push_back(cells::cell(value, rule));
    }
  };
};

// One phase's row read back into a run: the values of the row's columns, in the order PhaseWriter made
// them. `matched` tells whether the list knows the row's phase.
class PhaseReader {
 public:
  PhaseReader(std::string_view phase, std::span<const SqlValue> values) : phase_(phase), values_(values) {}

  template <class Fields>
  void phases(const char* key, const Fields& fields) {
    if (column_ >= values_.size()) {
      throw WrongValue{"a phase's row with too few columns"};
    }
    Cells cells{*this, key, values_[column_++]};
    fields(cells);
  }
  PhaseReader& since(int) { return *this; }
  bool matched() const { return matched_; }

 private:
  struct Cells {
    PhaseReader& reader;
    const char* column;
    const SqlValue& value;

    template <class T, class Rule = fields::Range>
    void field(const char* phase, T& out, const Rule& rule = {}) {
      if (reader.phase_ == phase) {
        cells::read(value, column, out, rule);
        reader.matched_ = true;
      }
    }
  };

  std::string_view phase_;
  std::span<const SqlValue> values_;
  std::size_t column_ = 0;
  bool matched_ = false;
};

// Each table's columns that the fields name, after its own (keys, and the label and the moment of a
// bench), as a new history's migrations must have made them.
struct TableColumns {
  std::string_view table;
  std::vector<std::string_view> own;
  std::vector<ColumnInfo> fields;
};
std::vector<TableColumns> historyColumns();

}  // namespace suite
