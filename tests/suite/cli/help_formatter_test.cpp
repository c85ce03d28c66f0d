/*
 * Checks how one help entry is laid out and that the help of the commands keeps to the width. The
 * first test compares helpEntry() with exact text, padded from kHelpColumn so that it moves with
 * the column; the second runs the program with --help for each command and measures the lines.
 */
#include "suite/cli/help_formatter.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "suite/util/table.h"
#include "tests/support/vantrel_run.h"

namespace suite {
namespace {

const std::string kColumn(kHelpColumn, ' ');

TEST(HelpEntry, WrapsTheDescriptionUnderItselfAtTheWidth) {
  const std::string words =
      "Run the twins with this allocator (system, mimalloc, jemalloc); given more than once (or a "
      "comma-separated list), each edition runs once per allocator";
  // The blanks fill the name up to the column: "  --quiet" is 9 characters long, so kHelpColumn -
  // 9 follow. A name of kHelpColumn letters leaves no room after its indent, so the description
  // starts on the next line. A word of 80 letters is kept whole and not broken.
  const struct {
    const char* why;
    std::string name;
    std::string description;
    std::string entry;
  } cases[] = {
      {"short", "--quiet", "No progress", "  --quiet" + std::string(kHelpColumn - 9, ' ') + "No progress\n"},
      {"no description", "--help", "", "  --help\n"},
      {"wrapped at a blank", "--allocator NAME ...", words,
       "  --allocator NAME ...        Run the twins with this allocator (system, mimalloc, jemalloc); "
       "given\n" +
           kColumn + "more than once (or a comma-separated list), each edition runs once per\n" + kColumn +
           "allocator\n"},
      {"a name that reaches the column", std::string(kHelpColumn, 'n'), "Folder",
       "  " + std::string(kHelpColumn, 'n') + "\n" + kColumn + "Folder\n"},
      {"its own line breaks", "--x", "one\ntwo",
       "  --x" + std::string(kHelpColumn - 5, ' ') + "one\n" + kColumn + "two\n"},
      {"a word longer than a line", "--x", std::string(80, 'w'),
       "  --x" + std::string(kHelpColumn - 5, ' ') + std::string(80, 'w') + "\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(helpEntry(c.name, c.description), c.entry) << c.why;
  }
}

// Every command's help keeps to the width, and a list option says "..." once.
TEST(HelpFormatter, EveryCommandsHelpKeepsToTheWidth) {
  for (const char* command : {"", "list", "press", "bench", "compare", "scale", "report"}) {
    std::vector<std::string> arguments;
    // The empty name stands for the program's own help, `--help` with no command before it.
    if (*command != '\0') {
      arguments.emplace_back(command);
    }
    arguments.emplace_back("--help");
    const auto help = testing::runVantrel(arguments);
    ASSERT_EQ(help.status, 0) << command;
    std::istringstream lines(help.out);
    for (std::string line; std::getline(lines, line);) {
      EXPECT_LE(displayWidth(line), kHelpWidth) << command << ": " << line;
      EXPECT_EQ(line.find("... ..."), std::string::npos) << command << ": " << line;
    }
  }
}

}  // namespace
}  // namespace suite
