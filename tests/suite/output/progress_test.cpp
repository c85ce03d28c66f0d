/*
 * Checks the text of a progress line, how it is cleared and redrawn, and how it is cut to the
 * terminal's width. render() returns a line without needing a terminal, so most tests compare
 * strings; update() and note() write to the stream, where the order of control codes and text
 * matters. The last test is about terminalWidth(), which reads the process's environment and must
 * leave it as it was.
 */
#include "suite/output/progress.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>

namespace suite {
namespace {

using namespace std::chrono_literals;

// Rounds are numbered from zero and shown from one. The filled cells are rounded down: 11 of 12 is
// 27.5 of 30 cells and fills 27, so the bar looks full only at the end.
TEST(ProgressBar, ShowsWhatRunsNowAndTheTimeLeft) {
  std::ostringstream out;
  const ProgressBar bar(out, 5, 1, Colour::Off, 80);
  EXPECT_EQ(bar.render({0, 12, "ostra-oop", 0, true}, std::nullopt),
            "[------------------------------] 0/12  ostra-oop warm-up 1/1  estimating");
  EXPECT_EQ(bar.render({6, 12, "ostra-plain", 1, false}, 75s),
            "[###############---------------] 6/12  ostra-plain run 2/5  1:15 left");
  EXPECT_EQ(bar.render({11, 12, "ostra-plain", 4, false}, 3725s),
            "[###########################---] 11/12  ostra-plain run 5/5  1:02:05 left");
  const ProgressBar coloured(out, 5, 1, Colour::On, 80);
  EXPECT_TRUE(coloured.render({6, 12, "ostra-plain", 1, false}, 75s).starts_with("[\033[32m#"));
}

// The note has to come between the two updates: it clears the drawn bar, prints its own line and
// draws the bar again below it. The last update has done equal to total, which clears the line for
// good.
TEST(ProgressBar, ClearsItsLineWhenDone) {
  std::ostringstream out;
  ProgressBar bar(out, 1, 0, Colour::Off, 80);
  bar.update({0, 1, "ostra-oop", 0, false});
  bar.note("vantrel: ostra-oop run 1: crashed");
  bar.update({1, 1, {}, 0, false});
  const auto text = out.str();
  EXPECT_NE(text.find("\r\033[Kvantrel: ostra-oop run 1: crashed\n[-"), std::string::npos) << text;
  EXPECT_TRUE(text.ends_with("\r\033[K"));
}

TEST(ProgressBar, FitsTheLineToTheTerminalLosingBarCellsAndTheDescriptionFirst) {
  std::ostringstream out;
  struct Case {
    std::size_t width;
    std::string line;
  };
  // One column stays free, so width 45 leaves 44 characters, exactly the line with 5 cells. The
  // bar shrinks in steps, from 30 cells to 10 to 5; then the run number goes, then the name is
  // cut, then the bar itself goes.
  const Case cases[] = {
      {80, "[###############---------------] 6/12  ostra-plain run 2/5  1:15 left"},
      {60, "[#####-----] 6/12  ostra-plain run 2/5  1:15 left"},
      {45, "[##---] 6/12  ostra-plain run 2/5  1:15 left"},
      {40, "[##---] 6/12  ostra-plain  1:15 left"},
      {30, "[##---] 6/12  ostr  1:15 left"},
      {24, "[##---] 6/12  1:15 left"},
      {20, "6/12  1:15 left"},
      {10, "6/12  1:1"},
      {1, ""},
  };
  for (const Case& c : cases) {
    const ProgressBar bar(out, 5, 1, Colour::Off, c.width);
    EXPECT_EQ(bar.render({6, 12, "ostra-plain", 1, false}, 75s), c.line) << "width " << c.width;
  }
}

// What the terminal shows of a line: the colour codes take no room.
std::string visible(std::string line) {
  for (const std::string code : {"\033[32m", "\033[0m"}) {
    // A colour code cut in two would not match and would count towards the length, so the width
    // test notices it too.
    for (auto at = line.find(code); at != std::string::npos; at = line.find(code)) {
      line.erase(at, code.size());
    }
  }
  return line;
}

TEST(ProgressBar, NeverReachesTheLastColumn) {
  std::ostringstream out;
  const BenchProgress states[] = {{0, 240, "ostra-plain", 0, true},
                                  {17, 240, "merrow-plain", 3, false},
                                  {240, 240, "kestle-oop", 39, false}};
  const std::optional<std::chrono::seconds> lefts[] = {std::nullopt, 3725s};
  // Starts at 1, as width - 1 is unsigned and would wrap around at 0.
  for (std::size_t width = 1; width <= 100; ++width) {
    for (const Colour colour : {Colour::Off, Colour::On}) {
      const ProgressBar bar(out, 40, 2, colour, width);
      for (const BenchProgress& state : states) {
        for (const auto& left : lefts) {
          const std::string line = visible(bar.render(state, left));
          EXPECT_LE(line.size(), width - 1) << line;
        }
      }
    }
  }
}

TEST(TerminalWidth, OffATerminalIsColumnsWhenItIsANumberElse80) {
  const char* saved = std::getenv("COLUMNS");
  // Copied before the first setenv, which may invalidate the pointer getenv returned.
  const std::optional<std::string> columns = saved ? std::optional<std::string>(saved) : std::nullopt;
  const int notATerminal = open("/dev/null", O_WRONLY);
  // Asserted before the environment is touched: a return from here leaves nothing to restore. The
  // loop uses EXPECT for the same reason, so that the restoring code below is reached.
  ASSERT_GE(notATerminal, 0);
  struct Case {
    std::optional<std::string> columns;
    std::size_t width;
  };
  const Case cases[] = {{"42", 42}, {std::nullopt, 80}, {"", 80},    {"0", 80},
                        {"-5", 80}, {"42x", 80},        {"wide", 80}};
  for (const Case& c : cases) {
    if (c.columns) {
      setenv("COLUMNS", c.columns->c_str(), 1);
    } else {
      unsetenv("COLUMNS");
    }
    EXPECT_EQ(terminalWidth(notATerminal), c.width) << c.columns.value_or("(unset)");
  }
  close(notATerminal);
  if (columns) {
    setenv("COLUMNS", columns->c_str(), 1);
  } else {
    unsetenv("COLUMNS");
  }
}

}  // namespace
}  // namespace suite
