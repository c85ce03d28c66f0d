/*
 * Checks how layoutTabbedText splits a text with tabs and line breaks into positioned runs, and
 * that TabbedTextView asks for the room this layout needs. One display serves the whole suite
 * because font metrics need its application, while each test measures with its own 11-pixel font.
 * Expected positions are built from measured advances and multiples of the tab step, so they don't
 * depend on the exact widths of the platform's font.
 */
#include "display/qt/message_box.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>
#include <memory>
#include <vector>

#include "display/qt/qt_display.h"
#include "tests/support/qt_widgets.h"

namespace display::detail {
namespace {

class TabbedTextTest : public ::testing::Test {
 protected:
  // The display owns the application that font metrics need.
  static void SetUpTestSuite() { display_ = makeQtDisplay().release(); }
  static void TearDownTestSuite() {
    delete display_;
    display_ = nullptr;
  }

  TabbedTextTest() {
    font_.setPixelSize(11);
    // Tab stops lie eight average characters apart: with an average width of 6 pixels they would
    // be at 48, 96 and so on.
    tab_ = 8 * QFontMetrics(font_).averageCharWidth();
  }

  TabbedText layout(const QString& text) const { return layoutTabbedText(text, QFontMetrics(font_)); }
  int advance(const QString& text) const { return QFontMetrics(font_).horizontalAdvance(text); }

  static Display* display_;
  QFont font_;
  int tab_ = 0;
};

Display* TabbedTextTest::display_ = nullptr;

TEST_F(TabbedTextTest, TabMovesToTheFirstStopAfterTheText) {
  ASSERT_GT(tab_, 0);
  QString longer;
  // Stops at the first text wider than one tab step. The assertion after the loop makes sure it
  // has not reached the second stop as well, or 2 * tab_ would be the wrong expectation.
  while (advance(longer) <= tab_) {
    longer += 'a';
  }
  ASSERT_LT(advance(longer), 2 * tab_);
  struct Case {
    QString text;
    int secondRunX;
  };
  const Case cases[] = {
      {"a\tb", tab_},      {"abc\tb", tab_},     {"\tb", tab_},
      {"\t\tb", 2 * tab_}, {"a\t\tb", 2 * tab_}, {longer + "\tb", 2 * tab_},
  };
  for (const Case& c : cases) {
    const TabbedText text = layout(c.text);
    ASSERT_FALSE(text.runs.empty()) << c.text.toStdString();
    EXPECT_EQ(text.runs.back().text, "b") << c.text.toStdString();
    EXPECT_EQ(text.runs.back().x, c.secondRunX) << c.text.toStdString();
    EXPECT_EQ(text.lineCount, 1);
    EXPECT_EQ(text.width, c.secondRunX + advance("b"));
  }
}

TEST_F(TabbedTextTest, ColumnsAfterTabsLineUp) {
  // The benchmark report of the Merrow family: a label, tabs to its column, the time.
  const TabbedText text = layout(
      "Time:\t\t00:00:01.234\nfor Construction:\t00:00:00.500\nfor Destruction:\t00:00:00.100\nfor "
      "Find:\t\t00:00:00.001");
  ASSERT_EQ(text.lineCount, 4);
  std::vector<int> timeColumns;
  for (const TextRun& run : text.runs) {
    if (run.text.startsWith("00:")) {
      timeColumns.push_back(run.x);
    }
  }
  ASSERT_EQ(timeColumns.size(), 4u);
  for (int x : timeColumns) {
    // A remainder of 0 means that the time starts exactly on a tab stop.
    EXPECT_EQ(x % tab_, 0);
  }
}

TEST_F(TabbedTextTest, LineBreaksAreCrLfLfOrCr) {
  const TabbedText text = layout("one\r\ntwo\nthree\rfour\r\n");
  ASSERT_EQ(text.lineCount, 4);  // the closing break ends "four"
  ASSERT_EQ(text.runs.size(), 4u);
  const char* const words[] = {"one", "two", "three", "four"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(text.runs[static_cast<std::size_t>(i)].text, words[i]);
    EXPECT_EQ(text.runs[static_cast<std::size_t>(i)].line, i);
    EXPECT_EQ(text.runs[static_cast<std::size_t>(i)].x, 0);
  }
  // The width is that of the widest line, not of the last one.
  EXPECT_EQ(text.width, advance("three"));

  // Empty lines inside the text stay.
  EXPECT_EQ(layout("a\n\nb\n\n").lineCount, 4);
  EXPECT_EQ(layout("").lineCount, 1);
}

TEST_F(TabbedTextTest, ViewAsksForRoomForEveryLine) {
  const QString text = "Time:\t00:01\nFind:\t00:02";
  TabbedTextView view(text);
  view.setFont(font_);
  const TabbedText expected = layout(text);
  EXPECT_EQ(view.sizeHint(), QSize(expected.width, 2 * QFontMetrics(font_).lineSpacing()));
  EXPECT_EQ(view.text(), text);
}

}  // namespace
}  // namespace display::detail
