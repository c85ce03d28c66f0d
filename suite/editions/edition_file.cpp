#include "suite/editions/edition_file.h"

#include <algorithm>
#include <array>
#include <limits>
#include <span>
#include <string_view>
#include <system_error>
#include <utility>
#include <variant>
#include <vector>

#include <toml++/toml.h>

#include "suite/editions/toml_nesting.h"
#include "suite/system/input_file.h"
#include "suite/util/line_text.h"

namespace suite {

namespace {

// Some hundred bytes are all an edition file needs; a name may stand for a device without end.
constexpr std::size_t kLargestFile = 1024 * 1024;

// Two levels are all an edition file needs ([buttons] bench); the parser would go as deep as the text.
constexpr std::size_t kDeepestNesting = 32;

// Kept in 64 bits, the width of a TOML integer, so that 2147483648 is compared as it stands and
// refused instead of wrapping.
constexpr std::int64_t kLargestControlId = std::numeric_limits<std::int32_t>::max();

// Two names may share one format, as merrow and kestle do. The message for a bad `report` spells
// these names out by hand, so a new row needs a change there too.
constexpr std::array<std::pair<std::string_view, ReportFormat>, 4> kFormats{{
    {"ostra", ReportFormat::MinutesSeconds},
    {"merrow", ReportFormat::HoursMillis},
    {"kestle", ReportFormat::HoursMillis},
    {"plain", ReportFormat::Plain},
}};

// Plain comparisons keep the answer independent of the locale, and a negative char, such as a byte
// of a UTF-8 sequence, simply fails both ranges.
bool lowerOrDigit(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool asciiWordChar(char c) {
  return lowerOrDigit(c) || (c >= 'A' && c <= 'Z') || c == '_';
}

// A name: lowercase letters, digits, '.', '_' and '-', beginning with a letter or digit.
bool isName(std::string_view text) {
  return !text.empty() && lowerOrDigit(text.front()) && std::ranges::all_of(text, [](char c) {
    return lowerOrDigit(c) || c == '.' || c == '_' || c == '-';
  });
}

// A family or design: lowercase letters, digits and '-', beginning with a letter or digit.
bool isWord(std::string_view text) {
  return !text.empty() && lowerOrDigit(text.front()) &&
         std::ranges::all_of(text, [](char c) { return lowerOrDigit(c) || c == '-'; });
}

// Since '=' is not among the allowed characters, the first '=' of a "NAME=value" entry is always
// the one that ends the name.
bool isVariableName(std::string_view text) {
  return !text.empty() && !(text.front() >= '0' && text.front() <= '9') &&
         std::ranges::all_of(text, asciiWordChar);
}

// A text a program can be given, as an argument or in its environment: the system's calls end it at NUL.
bool hasNoNul(std::string_view text) {
  return text.find('\0') == std::string_view::npos;
}

bool isFormat(std::string_view text) {
  return std::ranges::find(kFormats, text, &std::pair<std::string_view, ReportFormat>::first) !=
         kFormats.end();
}

// A path that stays below the twin folder: not empty, not absolute, no "..".
bool isBelow(std::string_view text) {
  const std::filesystem::path below(text);
  return !text.empty() && !below.is_absolute() &&
         std::ranges::none_of(below, [](const std::filesystem::path& part) { return part == ".."; });
}

bool isPresent(std::string_view text) {
  return !text.empty();
}

// A text as a message shows it: quoted, its control characters escaped, so that no value of a file moves
// the terminal's cursor or sets its title.
std::string inQuotes(std::string_view text) {
  return '"' + terminalText(text) + '"';
}

const char* typeName(const toml::node& node) {
  switch (node.type()) {
    case toml::node_type::string:
      return "a text";
    case toml::node_type::integer:
      return "an integer";
    case toml::node_type::floating_point:
      return "a number with a fraction";
    case toml::node_type::boolean:
      return "a boolean";
    case toml::node_type::array:
      return "an array";
    case toml::node_type::table:
      return "a table";
    default:
      return "a date or time";
  }
}

// The value at one key of a file, or its absence; each fault names the file and the key as the file
// spells it below the top ("buttons.bench").
class Field {
 public:
  Field(const std::filesystem::path& file, std::string key, const toml::node* node)
      : file_(file), key_(std::move(key)), node_(node) {}

  [[noreturn]] void fail(const std::string& what) const {
    throw EditionFileError(file_.string() + ": " + key_ + (key_.empty() ? "" : ": ") + what);
  }

  bool given() const { return node_ != nullptr; }
  const std::filesystem::path& file() const { return file_; }

  // The value of `key` in this table: absent when this is.
  Field at(std::string_view key) const {
    const auto* table = node_ == nullptr ? nullptr : node_->as_table();
    return {file_, (key_.empty() ? "" : key_ + ".") + terminalText(key),
            table == nullptr ? nullptr : table->get(key)};
  }

  // A text for which `check` holds; failing it, "expected EXPECTED, got "VALUE"".
  std::string text(bool (*check)(std::string_view) = nullptr, std::string_view expected = {}) const {
    auto value = node_->value_exact<std::string>();
    if (!value) {
      fail(std::string("expected a text, got ") + typeName(*node_));
    }
    if (check != nullptr && !check(*value)) {
      fail("expected " + std::string(expected) + ", got " + inQuotes(*value));
    }
    return std::move(*value);
  }

  std::int64_t positive() const {
    const auto value = node_->value_exact<std::int64_t>();
    if (!value || *value < 1) {
      fail("expected an integer of 1 or more, got " + shown());
    }
    return *value;
  }

  // A control: a component name or a control id, as one word of a protocol command.
  std::string control() const {
    if (const auto id = node_->value_exact<std::int64_t>()) {
      if (*id < 1 || *id > kLargestControlId) {
        fail("expected a control id from 1 to " + std::to_string(kLargestControlId) + ", got " +
             std::to_string(*id));
      }
      return std::to_string(*id);
    }
    if (auto name = node_->value_exact<std::string>();
        name && !name->empty() && std::ranges::all_of(*name, asciiWordChar)) {
      // The protocol takes a word of digits as a control id, and id 0 names nothing.
      if (std::ranges::all_of(*name, [](char c) { return c >= '0' && c <= '9'; })) {
        std::int64_t id = 0;
        for (const char digit : *name) {
          id = std::min(id * 10 + (digit - '0'), kLargestControlId + 1);
        }
        if (id < 1 || id > kLargestControlId) {
          fail("expected a control id from 1 to " + std::to_string(kLargestControlId) + ", got " + shown());
        }
      }
      return std::move(*name);
    }
    fail("expected a control name of ASCII letters, digits and _ or a control id, got " + shown());
  }

  // An array of texts, each holding to `check` as text() has it; an empty array is none.
  std::vector<std::string> texts(bool (*check)(std::string_view), std::string_view expected) const {
    const auto* array = node_->as_array();
    if (array == nullptr) {
      fail(std::string("expected an array of texts, got ") + typeName(*node_));
    }
    std::vector<std::string> out;
    for (const auto& element : *array) {
      auto value = element.value_exact<std::string>();
      if (!value) {
        fail("expected an array of texts, got an array of other values");
      }
      if (!check(*value)) {
        fail("expected " + std::string(expected) + ", got " + inQuotes(*value));
      }
      out.push_back(std::move(*value));
    }
    return out;
  }

  const toml::table& table() const {
    const auto* table = node_->as_table();
    if (table == nullptr) {
      fail(std::string("expected a table, got ") + typeName(*node_));
    }
    return *table;
  }

 private:
  // The value in a message: a text quoted, an integer as it is, anything else by its type.
  std::string shown() const {
    if (const auto text = node_->value_exact<std::string>()) {
      return inQuotes(*text);
    }
    if (const auto integer = node_->value_exact<std::int64_t>()) {
      return std::to_string(*integer);
    }
    return typeName(*node_);
  }

  const std::filesystem::path& file_;
  std::string key_;
  const toml::node* node_;
};

enum class Presence { Required, Optional };

// A path given as absolute, or relative to the folder of the file, made absolute.
std::filesystem::path besideTheFile(const Field& field, bool (*check)(std::string_view),
                                    std::string_view expected) {
  const std::filesystem::path given(field.text(check, expected));
  return (given.is_absolute() ? given : std::filesystem::absolute(field.file()).parent_path() / given)
      .lexically_normal();
}

// A key of an edition file: what it holds, read by `read`, or the keys of the table it holds.
struct Key {
  std::string_view name;
  Presence presence;
  void (*read)(const Field& field, EditionFile& out) = nullptr;
  std::span<const Key> keys = {};
  std::string_view missing = "missing";  // said of a required key that is not there
};

constexpr std::string_view kAllPhases = "missing: expected all three of construction, find and destruction";

// A phase function: a name, never empty.
template <std::string PhaseFunctions::*phase>
void readPhase(const Field& field, EditionFile& out) {
  if ((out.edition.phaseFunctions.*phase = field.text()).empty()) {
    field.fail(std::string(kAllPhases));
  }
}

constexpr std::array kButtonKeys{
    Key{"create", Presence::Optional,
        [](const Field& field, EditionFile& out) { out.edition.createButton = field.control(); }},
    Key{"bench", Presence::Required,
        [](const Field& field, EditionFile& out) { out.edition.benchButton = field.control(); }},
};

constexpr std::array kPhaseKeys{
    Key{"construction", Presence::Required, readPhase<&PhaseFunctions::construction>, {}, kAllPhases},
    Key{"find", Presence::Required, readPhase<&PhaseFunctions::find>, {}, kAllPhases},
    Key{"destruction", Presence::Required, readPhase<&PhaseFunctions::destruction>, {}, kAllPhases},
};

// Every key of an edition file, in the order in which they are read and listed.
constexpr std::array kTopKeys{
    Key{"name", Presence::Required,
        [](const Field& field, EditionFile& out) {
          out.edition.name = field.text(
              isName, "lowercase letters, digits, '.', '_' and '-', beginning with a letter or digit");
        }},
    Key{"family", Presence::Required,
        [](const Field& field, EditionFile& out) {
          out.edition.family = field.text(isWord, "a word of lowercase letters, digits and '-'");
        }},
    Key{"design", Presence::Required,
        [](const Field& field, EditionFile& out) {
          out.edition.design = field.text(isWord, "a word of lowercase letters, digits and '-'");
        }},
    Key{"twin", Presence::Optional,
        [](const Field& field, EditionFile& out) {
          out.edition.program = field.text(isBelow, "a path below the twin folder");
        }},
    Key{"program", Presence::Optional,
        [](const Field& field, EditionFile& out) {
          out.edition.program = besideTheFile(field, isPresent, "a path");
          std::error_code error;
          if (!std::filesystem::is_regular_file(out.edition.program, error)) {
            const auto given = field.text();
            field.fail("no file " + terminalText(given) +
                       (std::filesystem::path(given).is_absolute() ? "" : " beside the edition file"));
          }
        }},
    Key{"arguments", Presence::Optional,
        [](const Field& field, EditionFile& out) {
          out.edition.arguments = field.texts(hasNoNul, "texts without NUL characters");
        }},
    Key{"report", Presence::Required,
        [](const Field& field, EditionFile& out) {
          const auto report = field.text(isFormat, "one of ostra, merrow, kestle, plain");
          out.edition.format =
              std::ranges::find(kFormats, report, &std::pair<std::string_view, ReportFormat>::first)->second;
        }},
    Key{"list_box", Presence::Required,
        [](const Field& field, EditionFile& out) { out.edition.listBox = field.control(); }},
    Key{"order", Presence::Optional,
        [](const Field& field, EditionFile& out) { out.order = field.positive(); }},
    Key{"entries", Presence::Optional,
        [](const Field& field, EditionFile& out) {
          out.edition.benchEntries = static_cast<std::uint64_t>(field.positive());
        }},
    // Found as the program is (read before it): installed with the runner for a twin, the user's own beside
    // the file for a program.
    Key{"microbenchmark", Presence::Optional,
        [](const Field& field, EditionFile& out) {
          out.edition.microbenchmark =
              out.edition.program.is_absolute()
                  ? besideTheFile(field, isPresent, "a path beside the edition file")
                  : std::filesystem::path(field.text(isBelow, "a path below the twin folder"));
        }},
    Key{"buttons", Presence::Required, nullptr, kButtonKeys},
    Key{"environment", Presence::Optional,
        [](const Field& field, EditionFile& out) {
          for (const auto& [name, value] : field.table()) {
            const auto entry = field.at(name.str());
            if (!isVariableName(name.str())) {
              entry.fail("expected a name of letters, digits and _, not beginning with a digit");
            }
            out.edition.environment.push_back(std::string(name.str()) + "=" +
                                              entry.text(hasNoNul, "a text without NUL characters"));
          }
        }},
    Key{"phases", Presence::Optional, nullptr, kPhaseKeys},
};

std::string joined(std::span<const Key> keys) {
  std::string out;
  for (const auto& key : keys) {
    out += (out.empty() ? "" : ", ") + std::string(key.name);
  }
  return out;
}

// Reads the keys of the table `table` holds; a table left out reads as an empty one, so that its own
// required keys tell what is missing.
void readTable(const Field& table, std::span<const Key> keys, EditionFile& out) {
  if (table.given()) {
    for (const auto& [name, value] : table.table()) {
      if (std::ranges::find(keys, name.str(), &Key::name) == keys.end()) {
        table.at(name.str()).fail("unknown key (expected one of " + joined(keys) + ")");
      }
    }
  }
  for (const auto& key : keys) {
    const auto field = table.at(key.name);
    if (!key.keys.empty()) {
      if (field.given() || key.presence == Presence::Required) {
        readTable(field, key.keys, out);
      }
    } else if (field.given()) {
      key.read(field, out);
    } else if (key.presence == Presence::Required) {
      field.fail(std::string(key.missing));
    }
  }
}

}  // namespace

EditionFile parseEditionFile(const std::filesystem::path& file, std::string_view text) {
  if (const auto deep = deeperThan(text, kDeepestNesting)) {
    throw EditionFileError(file.string() + ": nests deeper than " + std::to_string(kDeepestNesting) +
                           " levels at line " + std::to_string(deep->line) + ", column " +
                           std::to_string(deep->column));
  }
  toml::table table;
  try {
    table = toml::parse(text, file.string());
  } catch (const toml::parse_error& error) {
    const auto& at = error.source().begin;
    const std::string where =
        at.line > 0 ? " at line " + std::to_string(at.line) + ", column " + std::to_string(at.column) : "";
    // The parser quotes what it saw, a control character as it stands in some of its messages.
    throw EditionFileError(file.string() + ": not TOML" + where + ": " + terminalText(error.description()));
  }

  EditionFile out{};
  out.edition.source = file;
  out.edition.createButton.clear();
  const Field top(file, "", &table);
  readTable(top, kTopKeys, out);
  if (top.at("twin").given() == top.at("program").given()) {
    if (top.at("twin").given()) {
      top.at("program").fail("expected only one of twin and program, got both");
    }
    top.at("twin").fail("missing (or program): expected the program to start");
  }
  return out;
}

EditionFile readEditionFile(const std::filesystem::path& file) {
  auto content = readInputFile(file, kLargestFile);
  if (const auto* fault = std::get_if<InputFault>(&content)) {
    throw EditionFileError(fault->message());
  }
  return parseEditionFile(file, std::get<std::string>(content));
}

}  // namespace suite
