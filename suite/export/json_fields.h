// A record's fields listed once, in a function template that a Writer walks to make its JSON and a Reader
// walks to read it back, each value checked: a field added to the list is written and read in one place.
// The history walks the same lists with visitors of its own (history_columns), for the columns of its
// tables, so that a field added here is recorded too.
//
//   template <class Io, class Run>  // Run: const RunRecord to write, RunRecord to read
//   void runFields(Io& io, Run& run) {
//     io.field("wall_s", run.wallSeconds, kSeconds);
//     io.phases("report_ms", [&](auto& report) { report.field("total", run.phases.total, kMillis); });
//   }
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace suite::fields {

// A field that cannot be read: the cause, naming the field by its path from the top of the file.
struct WrongField {
  std::string cause;
};

// The cause of a value that is not of the type it must be: its "name" is not `what` ("a text").
[[noreturn]] void wrongType(const std::string& name, const char* what);
// The cause of a value outside what it may be: its "name" is VALUE, which is `why`.
[[noreturn]] void wrongValue(const std::string& name, const nlohmann::json& value, const char* why);

template <class T>
concept WholeNumber = std::integral<T> && !std::same_as<T, bool>;

// Where the history keeps a field whose column is not named as its key: the column's name, or for an
// array spread over columns one name per element. The history keeps a plain value as its C++ type holds
// it (a timeout as its milliseconds, where the JSON has seconds), so the name is all a column needs.
template <std::size_t N>
struct Column {
  std::array<const char*, N> names;
};
// No Column given: the column is named as the key.
struct KeyColumn {};

template <class... Names>
constexpr Column<sizeof...(Names)> column(Names... names) {
  return {{names...}};
}

// The range a number must lie in besides its type's, and what one outside it is; the plain reading and
// writing of a value: texts, true or false, numbers, and optionals (null), lists and arrays of them.
struct Range {
  double low = std::numeric_limits<double>::lowest();
  double high = std::numeric_limits<double>::max();
  const char* outside = "out of range";

  template <class T>
  nlohmann::json write(const T& value) const {
    return value;
  }
  void read(const nlohmann::json& value, const std::string& name, bool& out) const;
  void read(const nlohmann::json& value, const std::string& name, std::string& out) const;
  void read(const nlohmann::json& value, const std::string& name, double& out) const;
  template <WholeNumber T>
  void read(const nlohmann::json& value, const std::string& name, T& out) const;

 private:
  // A number within the range, whole or not; anything else throws.
  double number(const nlohmann::json& value, const std::string& name) const;
};

namespace detail {

// A value through its rule, the optionals, lists and arrays element by element.
template <class T, class Rule>
nlohmann::json write(const T& value, const Rule& rule) {
  return rule.write(value);
}
template <class T, class Rule>
nlohmann::json write(const std::optional<T>& value, const Rule& rule) {
  return value ? write(*value, rule) : nlohmann::json(nullptr);
}
template <class T, class Rule>
nlohmann::json write(const std::vector<T>& values, const Rule& rule) {
  auto out = nlohmann::json::array();
  for (const auto& value : values) {
    out.push_back(write(value, rule));
  }
  return out;
}
template <class T, std::size_t N, class Rule>
nlohmann::json write(const std::array<T, N>& values, const Rule& rule) {
  auto out = nlohmann::json::array();
  for (const auto& value : values) {
    out.push_back(write(value, rule));
  }
  return out;
}

template <class T, class Rule>
void read(const nlohmann::json& value, const std::string& name, T& out, const Rule& rule) {
  rule.read(value, name, out);
}
template <class T, class Rule>
void read(const nlohmann::json& value, const std::string& name, std::optional<T>& out, const Rule& rule) {
  if (value.is_null()) {
    out.reset();
    return;
  }
  T item{};
  read(value, name, item, rule);
  out = std::move(item);
}
template <class T, class Rule>
void read(const nlohmann::json& value, const std::string& name, std::vector<T>& out, const Rule& rule) {
  if (!value.is_array()) {
    wrongType(name, "an array");
  }
  out.clear();
  for (std::size_t i = 0; i < value.size(); ++i) {
    read(value[i], name + "[" + std::to_string(i) + "]", out.emplace_back(), rule);
  }
}
template <class T, std::size_t N, class Rule>
void read(const nlohmann::json& value, const std::string& name, std::array<T, N>& out, const Rule& rule) {
  if (!value.is_array() || value.size() != N) {
    wrongType(name, ("an array of " + std::to_string(N)).c_str());
  }
  for (std::size_t i = 0; i < N; ++i) {
    read(value[i], name + "[" + std::to_string(i) + "]", out[i], rule);
  }
}

}  // namespace detail

template <WholeNumber T>
void Range::read(const nlohmann::json& value, const std::string& name, T& out) const {
  number(value, name);
  if (!value.is_number_integer()) {
    wrongValue(name, value, "not a whole number");
  }
  const bool fits = value.is_number_unsigned() ? std::in_range<T>(value.get<std::uint64_t>())
                                               : std::in_range<T>(value.get<std::int64_t>());
  if (!fits) {
    wrongValue(name, value, outside);
  }
  out = value.is_number_unsigned() ? static_cast<T>(value.get<std::uint64_t>())
                                   : static_cast<T>(value.get<std::int64_t>());
}

namespace detail {

// What the Writer and the Reader do alike.
template <class Self>
struct JsonFlow {
  // One figure of each phase, as an object with a member per phase; the history keeps it as a column of
  // its table of phases, one row a phase.
  template <class Fields>
  void phases(const char* key, const Fields& fields) {
    static_cast<Self&>(*this).object(key, fields);
  }
  // Fields that the JSON holds only when `shown`; a full record keeps them always.
  template <class Fields>
  void when(bool shown, const Fields& fields) {
    if (shown) {
      fields(static_cast<Self&>(*this));
    }
  }
};

}  // namespace detail

// Writes a record's fields into a JSON object.
class Writer : public detail::JsonFlow<Writer> {
 public:
  explicit Writer(nlohmann::json& out) : out_(out) {}

  template <class T, class Rule = Range, class Where = KeyColumn>
  void field(const char* key, const T& value, const Rule& rule = {}, const Where& = {}) {
    out_[key] = detail::write(value, rule);
  }
  // A field that a full record keeps (the history) and the JSON leaves out.
  template <class T, class Rule = Range>
  void unexported(const char*, const T&, const Rule& = {}) {}
  // A value the other fields make, as a run's edition is its row's: written for other readers, never read
  // back.
  template <class Make>
  void derived(const char* key, const Make& make) {
    out_[key] = make();
  }
  template <class Fields>
  void object(const char* key, const Fields& fields) {
    auto& inner = out_[key] = nlohmann::json::object();
    Writer writer(inner);
    fields(writer);
  }
  // An object that is there only when `item` holds one.
  template <class T, class Fields>
  void optional(const char* key, const std::optional<T>& item, const Fields& fields) {
    if (item) {
      object(key, [&](Writer& writer) { fields(writer, *item); });
    }
  }
  template <class T, class Fields>
  void array(const char* key, const std::vector<T>& items, const Fields& fields) {
    auto& inner = out_[key] = nlohmann::json::array();
    for (const auto& item : items) {
      Writer writer(inner.emplace_back(nlohmann::json::object()));
      fields(writer, item);
    }
  }
  // The fields written through it were added in a later schema version; all are written alike.
  Writer& since(int) { return *this; }

 private:
  nlohmann::json& out_;
};

// Reads a record's fields from a JSON object of a file of schema version `version`, each checked for its
// type and range; one that is missing or wrong throws WrongField.
class Reader : public detail::JsonFlow<Reader> {
 public:
  Reader(const nlohmann::json& in, std::string path, int version)
      : in_(in), path_(std::move(path)), version_(version) {}

  template <class T, class Rule = Range, class Where = KeyColumn>
  void field(const char* key, T& value, const Rule& rule = {}, const Where& = {}) {
    if (const auto* found = find(key)) {
      detail::read(*found, path_ + key, value, rule);
    }
  }
  template <class T, class Rule = Range>
  void unexported(const char*, T&, const Rule& = {}) {}
  template <class Make>
  void derived(const char*, const Make&) {}
  template <class Fields>
  void object(const char* key, const Fields& fields) {
    if (const auto* found = find(key)) {
      Reader reader = inside(*found, path_ + key);
      fields(reader);
    }
  }
  template <class T, class Fields>
  void optional(const char* key, std::optional<T>& item, const Fields& fields) {
    const auto it = in_.find(key);
    if (it == in_.end()) {
      return;
    }
    Reader reader = inside(*it, path_ + key);
    fields(reader, item.emplace());
  }
  template <class T, class Fields>
  void array(const char* key, std::vector<T>& items, const Fields& fields) {
    const auto* found = find(key);
    if (found == nullptr) {
      return;
    }
    const std::string name = path_ + key;
    if (!found->is_array()) {
      wrongType(name, "an array");
    }
    items.clear();
    for (std::size_t i = 0; i < found->size(); ++i) {
      Reader reader = inside((*found)[i], name + "[" + std::to_string(i) + "]");
      fields(reader, items.emplace_back());
    }
  }
  // The fields read through what it returns were added in schema version `version`: a file of an older
  // version may lack them, and they keep their defaults.
  Reader since(int version) const {
    Reader out = *this;
    out.since_ = version;
    return out;
  }

 private:
  // The field; none when a file older than the field lacks it.
  const nlohmann::json* find(const char* key) const;
  Reader inside(const nlohmann::json& value, const std::string& name) const;

  const nlohmann::json& in_;
  std::string path_;  // of this object, with its dot: "runs[3]."
  int version_;
  int since_ = 0;
};

}  // namespace suite::fields
