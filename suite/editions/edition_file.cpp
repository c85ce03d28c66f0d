/*
 * Turns one TOML file into an EditionFile in a single pass: the bytes are read and parsed, unknown
 * top-level keys are refused, then each key is checked and stored. Reader holds the path and the
 * root table and does the checks by kind of value. The first fault throws and ends the reading, so
 * a caller never gets a half-filled edition. Optional keys that are absent mostly leave the
 * defaults of Edition in place.
 */
#include "suite/editions/edition_file.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <limits>
#include <span>
#include <string_view>
#include <system_error>
#include <utility>

#include <toml++/toml.h>

namespace suite {

namespace {

// A key added to the format must be listed here as well as read below, or rejectUnknownKeys()
// refuses every file that uses it.
constexpr std::array<std::string_view, 14> kTopKeys{
    "name",     "family", "design",  "twin",           "program", "arguments",   "report",
    "list_box", "order",  "entries", "microbenchmark", "buttons", "environment", "phases"};
constexpr std::array<std::string_view, 2> kButtonKeys{"create", "bench"};
// The order matters: readEditionFile() pairs these by index with its array of PhaseFunctions
// fields.
constexpr std::array<std::string_view, 3> kPhaseKeys{"construction", "find", "destruction"};

// Two names may share one format, as merrow and kestle do. The message for a bad `report` spells
// these names out by hand, so a new row needs a change there too.
constexpr std::array<std::pair<std::string_view, ReportFormat>, 4> kFormats{{
    {"ostra", ReportFormat::MinutesSeconds},
    {"merrow", ReportFormat::HoursMillis},
    {"kestle", ReportFormat::HoursMillis},
    {"plain", ReportFormat::Plain},
}};

// Kept in 64 bits, the width of a TOML integer, so that 2147483648 is compared as it stands and
// refused instead of wrapping.
constexpr std::int64_t kLargestControlId = std::numeric_limits<std::int32_t>::max();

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

std::string inQuotes(std::string_view text) {
  std::string out(1, '"');
  out.append(text);
  out += '"';
  return out;
}

// One file's reading: each fault names the file and the key.
class Reader {
 public:
  Reader(const std::filesystem::path& file, const toml::table& table) : file_(file), table_(table) {}

  // Being [[noreturn]], it lets callers use a checked value straight after the test, and lets
  // control() end without a return.
  [[noreturn]] void fail(std::string_view key, const std::string& what) const {
    throw EditionFileError(file_.string() + ": " + std::string(key) + ": " + what);
  }

  // `prefix` only serves the message: with "buttons." an unknown key `press` is reported as
  // "buttons.press".
  void rejectUnknownKeys(const toml::table& table, std::span<const std::string_view> known,
                         std::string_view prefix) const {
    for (const auto& [key, node] : table) {
      if (std::ranges::find(known, key.str()) == known.end()) {
        fail(std::string(prefix) + std::string(key.str()),
             "unknown key (expected one of " + joined(known) + ")");
      }
    }
  }

  static std::string joined(std::span<const std::string_view> words) {
    std::string out;
    for (const auto word : words) {
      out += (out.empty() ? "" : ", ") + std::string(word);
    }
    return out;
  }

  // An absent key gives nullopt, while a value of another type throws. `shown` is the key as the
  // message names it, which differs from `key` inside a sub-table: "find" is shown as
  // "phases.find". An empty text is returned as it is, so callers that need more must check.
  std::optional<std::string> text(const toml::table& table, std::string_view key,
                                  std::string_view shown) const {
    const auto* node = table.get(key);
    if (node == nullptr) {
      return std::nullopt;
    }
    if (!node->is_string()) {
      fail(shown, std::string("expected a text, got ") + typeName(*node));
    }
    return node->as_string()->get();
  }

  std::string requiredText(std::string_view key) const {
    auto value = text(table_, key, key);
    if (!value) {
      fail(key, "missing");
    }
    return *value;
  }

  // A program installed with the runner: a path that stays below the twin folder.
  std::optional<std::filesystem::path> belowTwinFolder(std::string_view key) const {
    const auto value = text(table_, key, key);
    if (!value) {
      return std::nullopt;
    }
    const std::filesystem::path below(*value);
    // The empty text needs its own test, since an empty path is not absolute and has no parts to
    // look at. A ".." is refused wherever it stands, even in "a/../b", which would end up below
    // the folder.
    if (value->empty() || below.is_absolute() ||
        std::ranges::any_of(below, [](const std::filesystem::path& part) { return part == ".."; })) {
      fail(key, "expected a path below the twin folder, got " + inQuotes(*value));
    }
    return below;
  }

  std::optional<std::int64_t> positive(std::string_view key) const {
    const auto* node = table_.get(key);
    if (node == nullptr) {
      return std::nullopt;
    }
    // The type is tested first because as_integer() gives null for other types. A fraction such as
    // 5.0 is refused too, as TOML does not count it as an integer.
    if (!node->is_integer() || node->as_integer()->get() < 1) {
      fail(key, "expected an integer of 1 or more, got " + shownValue(*node));
    }
    return node->as_integer()->get();
  }

  // A control: a component name or a control id, as one word of a protocol command.
  std::string control(const toml::node& node, std::string_view shown) const {
    // An id is turned into decimal text, 42 into "42", so that names and ids are stored in the
    // same string fields of Edition.
    if (node.is_integer()) {
      const auto id = node.as_integer()->get();
      if (id < 1 || id > kLargestControlId) {
        fail(shown, "expected a control id from 1 to " + std::to_string(kLargestControlId) + ", got " +
                        std::to_string(id));
      }
      return std::to_string(id);
    }
    if (node.is_string()) {
      const std::string& name = node.as_string()->get();
      if (!name.empty() && std::ranges::all_of(name, asciiWordChar)) {
        return name;
      }
    }
    // Reached by values that are neither integer nor text, and by texts that are empty or hold
    // another character, such as a space.
    fail(shown,
         "expected a control name of ASCII letters, digits and _ or a control id, got " + shownValue(node));
  }

  // The result points into the parsed table and is valid only as long as that table; null means
  // the key is absent.
  const toml::table* subTable(std::string_view key) const {
    const auto* node = table_.get(key);
    if (node == nullptr) {
      return nullptr;
    }
    if (!node->is_table()) {
      fail(key, std::string("expected a table, got ") + typeName(*node));
    }
    return node->as_table();
  }

  static const char* typeName(const toml::node& node) {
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
      // Takes the three TOML types left over: date, time and date-time.
      default:
        return "a date or time";
    }
  }

  static std::string shownValue(const toml::node& node) {
    if (node.is_string()) {
      return inQuotes(node.as_string()->get());
    }
    if (node.is_integer()) {
      return std::to_string(node.as_integer()->get());
    }
    return typeName(node);
  }

 private:
  // References, not copies: the path and the table must outlive the Reader, which in
  // readEditionFile() are the parameter and a local declared before it.
  const std::filesystem::path& file_;
  const toml::table& table_;
};

}  // namespace

EditionFile readEditionFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  // The extra parentheses around the first argument keep this from being parsed as a function
  // declaration.
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A file that cannot be opened sets failbit without eofbit. Without this test its empty content
  // would parse as valid TOML with no keys, and the fault would be reported as a missing name.
  if (!in && !in.eof()) {
    throw EditionFileError(file.string() + ": cannot be read");
  }
  toml::table table;
  try {
    table = toml::parse(content, file.string());
  } catch (const toml::parse_error& error) {
    const auto& at = error.source().begin;
    // Line numbers start at 1, so 0 means the parser knows no position, and the message then
    // leaves it out.
    const std::string where =
        at.line > 0 ? " at line " + std::to_string(at.line) + ", column " + std::to_string(at.column) : "";
    throw EditionFileError(file.string() + ": not TOML" + where + ": " + std::string(error.description()));
  }
  const Reader read(file, table);
  // Done before any key is read, so a misspelt optional key is reported instead of being silently
  // passed over, and a misspelt required one is named as written rather than as missing.
  read.rejectUnknownKeys(table, kTopKeys, "");

  EditionFile out{};
  Edition& edition = out.edition;
  edition.source = file;
  edition.added = false;
  edition.name = read.requiredText("name");
  if (!isName(edition.name)) {
    read.fail("name",
              "expected lowercase letters, digits, '.', '_' and '-', beginning with a letter or digit, got " +
                  inQuotes(edition.name));
  }
  // Pairs each key with a pointer to its member, so both go through the same reading and the same
  // check.
  for (const auto& [key, field] :
       {std::pair{"family", &Edition::family}, std::pair{"design", &Edition::design}}) {
    edition.*field = read.requiredText(key);
    if (!isWord(edition.*field)) {
      read.fail(key, "expected a word of lowercase letters, digits and '-', got " + inQuotes(edition.*field));
    }
  }

  const auto twin = read.belowTwinFolder("twin");
  const auto program = read.text(table, "program", "program");
  // Equal answers mean both keys or neither, and exactly one is required. With both given the
  // message names `program`, with neither it names `twin`.
  if (twin.has_value() == program.has_value()) {
    read.fail(twin ? "program" : "twin", twin ? "expected only one of twin and program, got both"
                                              : "missing (or program): expected the program to start");
  }
  if (twin) {
    edition.program = *twin;
  } else {
    const std::filesystem::path given(*program);
    // A relative program is looked for beside the edition file, not in the current folder. The
    // file's path is made absolute first, so the result is absolute too and programPath() leaves
    // the twin folder out: "../bin/x" in /opt/e/a.toml becomes /opt/bin/x once normalised.
    const auto path = given.is_absolute() ? given : std::filesystem::absolute(file).parent_path() / given;
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
      read.fail("program", "no file " + *program + (given.is_absolute() ? "" : " beside the edition file"));
    }
    edition.program = path.lexically_normal();
  }

  if (const auto* node = table.get("arguments")) {
    const auto* array = node->as_array();
    // as_array() gives null for anything but an array, so that test has to come first; the loop
    // below relies on each element being a text.
    if (array == nullptr || !array->is_homogeneous(toml::node_type::string)) {
      read.fail("arguments", std::string("expected an array of texts, got ") +
                                 (array == nullptr ? Reader::typeName(*node) : "an array of other values"));
    }
    for (const auto& argument : *array) {
      edition.arguments.push_back(argument.as_string()->get());
    }
  }

  const auto report = read.requiredText("report");
  const auto format = std::ranges::find(kFormats, report, &std::pair<std::string_view, ReportFormat>::first);
  if (format == kFormats.end()) {
    read.fail("report", "expected one of ostra, merrow, kestle, plain, got " + inQuotes(report));
  }
  edition.format = format->second;

  // Required even though Edition has a default for it: that default serves editions made in code.
  const auto* listBox = table.get("list_box");
  if (listBox == nullptr) {
    read.fail("list_box", "missing");
  }
  edition.listBox = read.control(*listBox, "list_box");

  edition.microbenchmark = read.belowTwinFolder("microbenchmark").value_or(std::filesystem::path());

  out.order = read.positive("order");
  // Without the key the default of 10 * 100000 = 1000000 stays. positive() has ruled out values
  // below 1, so the cast to unsigned loses nothing.
  if (const auto entries = read.positive("entries")) {
    edition.benchEntries = static_cast<std::uint64_t>(*entries);
  }

  const auto* buttons = read.subTable("buttons");
  if (buttons == nullptr) {
    // A missing table is reported under `buttons.bench`, the one key that it must hold.
    read.fail("buttons.bench", "missing");
  }
  read.rejectUnknownKeys(*buttons, kButtonKeys, "buttons.");
  const auto* bench = buttons->get("bench");
  if (bench == nullptr) {
    read.fail("buttons.bench", "missing");
  }
  edition.benchButton = read.control(*bench, "buttons.bench");
  const auto* create = buttons->get("create");
  // An absent `create` clears the default name, so the edition does not claim a button its file
  // never mentioned.
  edition.createButton = create == nullptr ? "" : read.control(*create, "buttons.create");

  if (const auto* environment = read.subTable("environment")) {
    // The keys are the user's own variable names, so each is checked for its form instead of
    // against a list. An empty value is allowed and gives "NAME=".
    for (const auto& [key, node] : *environment) {
      const std::string shown = "environment." + std::string(key.str());
      if (!isVariableName(key.str())) {
        read.fail(shown, "expected a name of letters, digits and _, not beginning with a digit");
      }
      if (!node.is_string()) {
        read.fail(shown, std::string("expected a text, got ") + Reader::typeName(node));
      }
      edition.environment.push_back(std::string(key.str()) + "=" + node.as_string()->get());
    }
  }

  // All or nothing: without the table the three names stay empty and PhaseFunctions::known() is
  // false; with it, each must be present and not empty.
  if (const auto* phases = read.subTable("phases")) {
    read.rejectUnknownKeys(*phases, kPhaseKeys, "phases.");
    // Same order as kPhaseKeys, as the loop fills fields[i] from kPhaseKeys[i].
    std::array<std::string*, 3> fields{&edition.phaseFunctions.construction, &edition.phaseFunctions.find,
                                       &edition.phaseFunctions.destruction};
    for (std::size_t i = 0; i < kPhaseKeys.size(); ++i) {
      const std::string shown = "phases." + std::string(kPhaseKeys[i]);
      const auto value = read.text(*phases, kPhaseKeys[i], shown);
      if (!value || value->empty()) {
        read.fail(shown, "missing: expected all three of construction, find and destruction");
      }
      *fields[i] = *value;
    }
  }
  return out;
}

}  // namespace suite
