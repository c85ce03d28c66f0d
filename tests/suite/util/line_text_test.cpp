/*
 * Checks terminalText, which turns bytes a terminal could act on into visible hex escapes, and
 * lastErrorLine, which picks one line of a longer text and escapes it the same way. Both
 * terminalText tests walk a table of raw and shown strings and report a mismatch under the case's
 * name. The one-argument form escapes line feeds and tabs too; TextShape::Lines lets them through,
 * along with a carriage return directly before a line feed.
 */
#include "suite/util/line_text.h"

#include <gtest/gtest.h>

#include <string>

namespace suite {
namespace {

TEST(TerminalText, EscapesEveryControlCharacterAndEveryByteThatIsNotUtf8) {
  const struct {
    const char* name;
    // A std::string rather than a C string, so that the NUL case can carry its zero byte in the
    // middle.
    std::string text;
    std::string shown;
  } cases[] = {
      {"plain", "ostra-oop", "ostra-oop"},
      {"escape sequence", "\x1B[2J\x1B]0;owned\x07", "\\x1B[2J\\x1B]0;owned\\x07"},
      {"line breaks and tabs", "a\r\nb\tc", "a\\x0D\\x0Ab\\x09c"},
      {"DEL", "a\x7F", "a\\x7F"},
      {"C1 control in UTF-8",
       "a\xC2\x9B"
       "2J",
       "a\\x9B2J"},
      {"C1 control as a Latin-1 byte",
       "a\x9B"
       "2J",
       "a\\x9B2J"},
      {"Latin-1 letter", "ersch\xF6pft", "ersch\\xF6pft"},
      {"a UTF-8 sequence cut short", "a\xC3", "a\\xC3"},
      {"an overlong form", "\xC0\xAF", "\\xC0\\xAF"},
      {"a surrogate", "\xED\xA0\x80", "\\xED\\xA0\\x80"},
      {"UTF-8 letter", "ersch\xC3\xB6pft", "ersch\xC3\xB6pft"},
      {"NUL", std::string("a\0b", 3), "a\\x00b"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(terminalText(c.text), c.shown) << c.name;
    // A second pass must change nothing, so a backslash is left as it is: text escaped early can
    // be escaped again on output.
    EXPECT_EQ(terminalText(terminalText(c.text)), c.shown) << c.name << ": twice";
  }
}

// A message box's text keeps its lines and tabs; nothing else of it acts on the terminal.
TEST(TerminalText, AsLinesKeepsLineFeedsAndTabsOnly) {
  const struct {
    const char* name;
    std::string text;
    std::string shown;
  } cases[] = {
      {"a report", "Time:\t00:00:010\r\nFind:\t00:00:004\r\n", "Time:\t00:00:010\r\nFind:\t00:00:004\r\n"},
      {"a carriage return alone", "a\rb", "a\\x0Db"},
      {"an escape sequence", "a\x1B[2J\nb", "a\\x1B[2J\nb"},
      {"a vertical tab and a form feed", "a\vb\fc", "a\\x0Bb\\x0Cc"},
      {"a byte that is not UTF-8", "caf\xE9\n", "caf\\xE9\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(terminalText(c.text, TextShape::Lines), c.shown) << c.name;
    EXPECT_EQ(terminalText(terminalText(c.text, TextShape::Lines), TextShape::Lines), c.shown)
        << c.name << ": twice";
  }
}

TEST(LastErrorLine, IsTheLastLineCutShortAndEscaped) {
  // The empty lines at the end are skipped, and the line before them is taken.
  EXPECT_EQ(lastErrorLine("first\nSpeicher ersch\xF6pft.\x1B[0m\n\n"), "Speicher ersch\\xF6pft.\\x1B[0m");
  // The cut leaves 200 characters and adds three dots, 203 in all.
  EXPECT_EQ(lastErrorLine(std::string(300, 'x')), std::string(200, 'x') + "...");
  EXPECT_EQ(lastErrorLine("\n\n"), "");
}

}  // namespace
}  // namespace suite
