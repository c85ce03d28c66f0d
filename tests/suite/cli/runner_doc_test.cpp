// docs/runner.md holds one option table per command; each must list exactly the options that the
// command's --help lists, so that the page cannot drift from the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "suite/cli/command_line.h"

namespace suite {
namespace {

using Names = std::set<std::string>;

// "" stands for the options given before any command.
std::string helpOf(const std::string& command) {
  std::vector<const char*> argv{"vantrel"};
  if (!command.empty()) {
    argv.push_back(command.c_str());
  }
  argv.push_back("--help");
  std::ostringstream out;
  std::ostringstream err;
  const int status = runCommandLine(static_cast<int>(argv.size()), argv.data(), out, err);
  EXPECT_EQ(status, 0) << err.str();
  return out.str();
}

// The names on the help's option lines ("  -q,--quiet   ...", "  --runs N=5   ..."); a description
// that wraps continues further in, so it is never taken for an option.
Names helpOptions(const std::string& help) {
  Names names;
  std::istringstream lines(help);
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with("  -")) {
      continue;
    }
    std::istringstream spellings(line.substr(2, line.find(' ', 2) - 2));
    for (std::string name; std::getline(spellings, name, ',');) {
      names.insert(name);
    }
  }
  return names;
}

// The commands under "Subcommands:", one an indented line, name first; a description that wraps continues
// further in.
std::vector<std::string> helpCommands(const std::string& help) {
  std::vector<std::string> commands;
  std::istringstream lines(help);
  bool inside = false;
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with(" ")) {
      inside = line == "Subcommands:";
      continue;
    }
    if (inside && !line.starts_with("   ")) {
      std::istringstream words(line);
      std::string name;
      words >> name;
      commands.push_back(name);
    }
  }
  return commands;
}

std::vector<std::string> cells(const std::string& row) {
  std::vector<std::string> out;
  std::istringstream parts(row);
  std::string cell;
  std::getline(parts, cell, '|');  // before the leading bar
  while (std::getline(parts, cell, '|')) {
    out.push_back(cell);
  }
  if (!out.empty() && out.back().find_first_not_of(" \t") == std::string::npos) {
    out.pop_back();
  }
  return out;
}

// An option table's first header cell names its command in a code span: `vantrel bench`, or `vantrel`
// for the options before any command. Its rows name options in their first cell (`--quiet`, `-q`;
// `--runs N`); rows without one (positionals) are not options.
// The command a header cell names: "" for `vantrel`, "bench" for `vantrel bench`; none without one.
std::optional<std::string> commandOf(const std::string& cell) {
  const auto start = cell.find("`vantrel");
  if (start == std::string::npos) {
    return std::nullopt;
  }
  std::size_t at = start + 8;
  if (at < cell.size() && cell[at] == '`') {
    return std::string();
  }
  if (at >= cell.size() || cell[at] != ' ') {
    return std::nullopt;
  }
  const std::size_t first = ++at;
  while (at < cell.size() && std::islower(static_cast<unsigned char>(cell[at])) != 0) {
    ++at;
  }
  if (at == first || at >= cell.size() || cell[at] != '`') {
    return std::nullopt;
  }
  return cell.substr(first, at - first);
}

// The options a cell names: "-" or "--" and a letter, then letters, digits and dashes, each standing at the
// start or after a blank, a backtick, a comma or a parenthesis.
std::vector<std::string> optionsIn(const std::string& cell) {
  const auto isNameChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-'; };
  std::vector<std::string> names;
  for (std::size_t i = 0; i < cell.size(); ++i) {
    const bool boundary = i == 0 || std::isspace(static_cast<unsigned char>(cell[i - 1])) != 0 ||
                          cell[i - 1] == '`' || cell[i - 1] == ',' || cell[i - 1] == '(';
    if (!boundary || cell[i] != '-') {
      continue;
    }
    std::size_t letter = i + 1;
    if (letter < cell.size() && cell[letter] == '-') {
      ++letter;
    }
    if (letter >= cell.size() || std::isalpha(static_cast<unsigned char>(cell[letter])) == 0) {
      continue;
    }
    std::size_t end = letter;
    while (end < cell.size() && isNameChar(cell[end])) {
      ++end;
    }
    names.push_back(cell.substr(i, end - i));
    i = end - 1;
  }
  return names;
}

// Each option a command's table names, with the rest of its row: what the row says of it.
using OptionRows = std::map<std::string, std::string>;

std::map<std::string, OptionRows> pageRows(const std::string& page) {
  std::map<std::string, OptionRows> tables;
  std::istringstream lines(page);
  OptionRows* table = nullptr;
  bool inTable = false;
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with("|")) {
      inTable = false;
      table = nullptr;
      continue;
    }
    const auto row = cells(line);
    if (!inTable) {
      inTable = true;
      if (const auto command = row.empty() ? std::nullopt : commandOf(row[0])) {
        table = &tables[*command];
      }
      continue;
    }
    if (table == nullptr || row.empty() || row[0].find("---") != std::string::npos) {
      continue;
    }
    std::string rest;
    for (std::size_t c = 1; c < row.size(); ++c) {
      rest += row[c];
    }
    for (const auto& name : optionsIn(row[0])) {
      (*table)[name] = rest;
    }
  }
  return tables;
}

std::map<std::string, Names> pageOptions(const std::string& page) {
  std::map<std::string, Names> tables;
  for (const auto& [command, rows] : pageRows(page)) {
    auto& names = tables[command];
    for (const auto& row : rows) {
      names.insert(row.first);
    }
  }
  return tables;
}

// The default --help shows for an option ("  -r,--runs N=10   ..." gives --runs 10), by its long name.
std::map<std::string, std::string> helpDefaults(const std::string& help) {
  std::map<std::string, std::string> defaults;
  std::istringstream lines(help);
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with("  -")) {
      continue;
    }
    std::istringstream words(line.substr(2));
    std::string names;
    std::string value;
    words >> names >> value;
    const auto equals = value.find('=');
    // A placeholder in capitals after it is the type's own, as in OLD=NEW.
    if (equals == std::string::npos ||
        std::all_of(value.begin() + static_cast<std::ptrdiff_t>(equals) + 1, value.end(),
                    [](char c) { return std::isupper(static_cast<unsigned char>(c)) != 0; })) {
      continue;
    }
    std::istringstream each(names);
    for (std::string name; std::getline(each, name, ',');) {
      if (name.starts_with("--")) {
        defaults[name] = value.substr(equals + 1);
      }
    }
  }
  return defaults;
}

// Each default --help shows that the page's row of that option does not say as "default VALUE".
std::vector<std::string> defaultDifferences(const std::string& command, const std::string& help,
                                            const OptionRows& rows) {
  std::vector<std::string> out;
  const std::string label = command.empty() ? "vantrel" : "vantrel " + command;
  for (const auto& [name, value] : helpDefaults(help)) {
    const auto row = rows.find(name);
    if (row == rows.end()) {
      continue;  // told by the options' own test
    }
    const std::string said = "default " + value;
    const auto at = row->second.find(said);
    const bool whole =
        at != std::string::npos &&
        (at + said.size() == row->second.size() ||
         std::string_view(",;) ").find(row->second[at + said.size()]) != std::string_view::npos);
    if (!whole) {
      out.push_back(label + " --help gives " + name + " the default " + value +
                    ", which its row in docs/runner.md does not say as \"" + said + "\"");
    }
  }
  return out;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path);
  EXPECT_TRUE(in.is_open()) << "cannot read " << path;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string readPage() {
  return readFile(VANTREL_SOURCE_DIR "/docs/runner.md");
}

// The manual page of a command: packaging/man/vantrel-COMMAND.1.in, vantrel.1.in for the options before
// any command.
std::string manPagePath(const std::string& command) {
  return std::string(VANTREL_SOURCE_DIR "/packaging/man/vantrel") + (command.empty() ? "" : "-" + command) +
         ".1.in";
}

// The options a manual page's OPTIONS section names, each on the line after a .TP, in bold
// ("\fB\-r\fR, \fB\-\-runs\fR \fIN\fR", ".B \-\-floor").
Names manPageOptions(const std::string& page) {
  Names names;
  std::istringstream lines(page);
  bool inOptions = false;
  bool afterTag = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with(".SH")) {
      inOptions = line == ".SH OPTIONS";
      continue;
    }
    if (!inOptions) {
      continue;
    }
    if (line == ".TP") {
      afterTag = true;
      continue;
    }
    if (!afterTag) {
      continue;
    }
    afterTag = false;
    std::string plain;
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (line.compare(i, 2, "\\-") == 0) {
        plain += '-';
        ++i;
      } else if (line.compare(i, 2, "\\f") == 0 && i + 2 < line.size()) {
        i += 2;
      } else {
        plain += line[i];
      }
    }
    if (plain.starts_with(".")) {
      plain = plain.substr(std::min(plain.find(' '), plain.size()));
    }
    for (const auto& name : optionsIn(plain)) {
      names.insert(name);
    }
  }
  return names;
}

std::string joined(const Names& names) {
  std::string out;
  for (const auto& name : names) {
    out += (out.empty() ? "" : " ") + name;
  }
  return out;
}

// What one side names and the other lacks, in words for the failure.
std::vector<std::string> differences(const std::string& command, const Names& help, const Names& page) {
  Names missing;
  Names extra;
  for (const auto& name : help) {
    if (!page.contains(name)) {
      missing.insert(name);
    }
  }
  for (const auto& name : page) {
    if (!help.contains(name)) {
      extra.insert(name);
    }
  }
  const std::string label = command.empty() ? "vantrel" : "vantrel " + command;
  std::vector<std::string> out;
  if (!missing.empty()) {
    out.push_back(label + " --help lists what docs/runner.md's table lacks: " + joined(missing));
  }
  if (!extra.empty()) {
    out.push_back("docs/runner.md's table of " + label + " names what --help lacks: " + joined(extra));
  }
  return out;
}

std::vector<std::string> commandsAndNone() {
  auto commands = helpCommands(helpOf(""));
  commands.insert(commands.begin(), "");
  return commands;
}

class RunnerPage : public ::testing::TestWithParam<std::string> {};

TEST_P(RunnerPage, TableListsTheOptionsOfHelp) {
  const auto tables = pageOptions(readPage());
  const auto table = tables.find(GetParam());
  ASSERT_TRUE(table != tables.end()) << "docs/runner.md has no option table headed `vantrel"
                                     << (GetParam().empty() ? "" : " " + GetParam()) << "`";
  for (const auto& difference : differences(GetParam(), helpOptions(helpOf(GetParam())), table->second)) {
    ADD_FAILURE() << difference;
  }
}

TEST_P(RunnerPage, RowsSayTheDefaultsOfHelp) {
  const auto tables = pageRows(readPage());
  const auto table = tables.find(GetParam());
  ASSERT_TRUE(table != tables.end());
  for (const auto& difference : defaultDifferences(GetParam(), helpOf(GetParam()), table->second)) {
    ADD_FAILURE() << difference;
  }
}

// Each command's manual page lists the options of its --help, as the page's tables do.
TEST_P(RunnerPage, ManualPageListsTheOptionsOfHelp) {
  const std::string path = manPagePath(GetParam());
  ASSERT_TRUE(std::ifstream(path).is_open()) << "no manual page " << path;
  const auto help = helpOptions(helpOf(GetParam()));
  const auto page = manPageOptions(readFile(path));
  for (const auto& name : help) {
    EXPECT_TRUE(page.contains(name)) << path << " lacks " << name << ", which --help lists";
  }
  for (const auto& name : page) {
    EXPECT_TRUE(help.contains(name)) << path << " names " << name << ", which --help lacks";
  }
}

INSTANTIATE_TEST_SUITE_P(Commands, RunnerPage, ::testing::ValuesIn(commandsAndNone()),
                         [](const ::testing::TestParamInfo<std::string>& test) {
                           return test.param.empty() ? std::string("none") : test.param;
                         });

TEST(RunnerPageTables, NameOnlyCommandsThatExist) {
  const auto commands = commandsAndNone();
  for (const auto& [command, names] : pageOptions(readPage())) {
    EXPECT_NE(std::find(commands.begin(), commands.end(), command), commands.end())
        << "docs/runner.md has a table for `vantrel " << command << "`, which --help does not list";
  }
}

// The reading of both sides, on a planted page and help that differ in one option each way.
TEST(RunnerPageTables, FindAnOptionMissingAndOneTooMany) {
  const std::string help =
      "Usage: vantrel bench [OPTIONS]\n"
      "Options:\n"
      "  -h,--help                   Print this help message and exit\n"
      "  --runs N=5                  Measured runs\n"
      "  --repetitions UINT:INT in [1 - 1000]=1\n"
      "                              Repeat each benchmark - so often\n"
      "  --count TEXT:{instructions} Count\n";
  const std::string page =
      "| option of `vantrel bench` | meaning |\n"
      "|---|---|\n"
      "| `EDITION...` | the editions |\n"
      "| `--help`, `-h` | this help |\n"
      "| `--runs N` | measured runs |\n"
      "| `--repetitions N` | repeats; see --count |\n"
      "| `--seed N` | a seed |\n"
      "\n"
      "| a table of figures | `--not-an-option` |\n"
      "|---|---|\n"
      "| `--export-json` | 1 |\n";
  EXPECT_EQ(helpOptions(help), (Names{"-h", "--help", "--runs", "--repetitions", "--count"}));
  const auto tables = pageOptions(page);
  ASSERT_EQ(tables.size(), 1u);
  ASSERT_TRUE(tables.contains("bench"));
  EXPECT_EQ(
      differences("bench", helpOptions(help), tables.at("bench")),
      (std::vector<std::string>{"vantrel bench --help lists what docs/runner.md's table lacks: --count",
                                "docs/runner.md's table of vantrel bench names what --help lacks: --seed"}));
}

TEST(ManualPages, NameTheOptionsOnTheLinesAfterTheirTags) {
  const std::string page =
      ".SH DESCRIPTION\n"
      ".TP\n"
      "\\fB\\-\\-outside\\fR the options section\n"
      ".SH OPTIONS\n"
      ".TP\n"
      ".I EDITION...\n"
      "the editions; see \\fB\\-\\-mentioned\\fR\n"
      ".TP\n"
      "\\fB\\-r\\fR, \\fB\\-\\-runs\\fR \\fIN\\fR\n"
      "runs\n"
      ".TP\n"
      ".B \\-\\-floor\n"
      "the floor\n"
      ".SH EXIT STATUS\n"
      ".TP\n"
      ".B \\-\\-after\n";
  EXPECT_EQ(manPageOptions(page), (Names{"-r", "--runs", "--floor"}));
}

// A default that the page says otherwise, or only as the start of another number, is found; one it says
// is not.
TEST(RunnerPageTables, FindADefaultThePageDoesNotSay) {
  const std::string help =
      "Options:\n"
      "  -r,--runs N=10              Measured runs\n"
      "  --warmup N=1                Warm-ups\n"
      "  --timeout S=300             Seconds\n"
      "  --seed N                    A seed\n"
      "  --match OLD=NEW ...         Rows\n";
  const OptionRows rows{{"--runs", " runs (1 to 100000, default 10; more with a target) "},
                        {"-r", " runs (1 to 100000, default 10; more with a target) "},
                        {"--warmup", " warm-ups (default 10) "},
                        {"--timeout", " seconds (default 30) "},
                        {"--seed", " a seed (default: a fresh one) "}};
  EXPECT_EQ(defaultDifferences("bench", help, rows),
            (std::vector<std::string>{
                "vantrel bench --help gives --timeout the default 300, which its row in docs/runner.md does "
                "not say as \"default 300\"",
                "vantrel bench --help gives --warmup the default 1, which its row in docs/runner.md does not "
                "say as \"default 1\""}));
}

}  // namespace
}  // namespace suite
