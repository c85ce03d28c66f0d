// The dialog on the Qt display (offscreen): its layout in the dialog font's units, its icon, a press and
// the Escape key, acting on the widgets as the user would.
#include <QApplication>
#include <QIcon>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "display/qt/qt_display.h"
#include "system/messages.h"
#include "tests/support/dialog_session.h"
#include "tests/support/qt_widgets.h"

namespace {

using display::testing::Watchdog;
using display::testing::whenRunning;

// As the platform scales dialog units: rounded half away from zero.
int Scale(int units, int base, int per) {
  // Adding half the divisor before the truncating division rounds halves up, for units of zero or
  // more: 153 units at a base of 6 give (918 + 2) / 4 = 230, where the exact value is 229.5.
  return (units * base + per / 2) / per;
}

QWidget* DialogWindow() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->windowTitle() == "Kestle: Vantrel_OOP") {
      return widget;
    }
  }
  return nullptr;
}

QPushButton* Button(QWidget& window, const QString& text) {
  for (QPushButton* button : window.findChildren<QPushButton*>()) {
    if (button->text() == text) {
      return button;
    }
  }
  return nullptr;
}

TEST(KestleQtDialog, LaysOutTemplate102InTheFontsUnitsShowsIcon128AndEndsOnEscape) {
  support::DialogSession session(display::makeQtDisplay());
  display::Font font;
  font.name = "MS Shell Dlg";
  font.height = -11;
  // The expected sizes come from the font the display really finds, not from fixed pixels. The
  // height of -11 is a character height: 8 points at 96 dots per inch, 10.67 rounded.
  const display::Size base = session.Display().averageCharSize(font);
  const Watchdog watchdog("the end of the Kestle dialog's run");
  // Handed over before Run, which blocks until the dialog closes, so the checks act on a live
  // window. A failed ASSERT leaves only this lambda, before the Escape at its end is sent.
  whenRunning([&] {
    QWidget* window = DialogWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // A horizontal unit is a quarter of the average character width, a vertical one an eighth of
    // the character height, hence the divisors 4 and 8.
    EXPECT_EQ(window->size(), QSize(Scale(153, base.width, 4), Scale(269, base.height, 8)));
    EXPECT_EQ(window->minimumSize(), window->size()) << "a modal frame without a sizing frame is fixed";
    EXPECT_EQ(window->maximumSize(), window->size());
    QPushButton* create = Button(*window, "bCreateTree (100 Entries)");
    QPushButton* bench = Button(*window, "bBenchCreate (1 Mio Calls)");
    auto* list = window->findChild<QListWidget*>();
    ASSERT_NE(create, nullptr);
    ASSERT_NE(bench, nullptr);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(create->geometry(), QRect(Scale(23, base.width, 4), Scale(15, base.height, 8),
                                        Scale(105, base.width, 4), Scale(14, base.height, 8)));
    EXPECT_EQ(bench->geometry().left(), Scale(22, base.width, 4));
    EXPECT_EQ(list->geometry(), QRect(Scale(6, base.width, 4), Scale(64, base.height, 8),
                                      Scale(140, base.width, 4), Scale(198, base.height, 8)));
    const QList<QSize> sizes = window->windowIcon().availableSizes();
    for (const int side : {16, 32, 48}) {
      EXPECT_TRUE(sizes.contains(QSize(side, side))) << side;
    }
    // The click is delivered before mouseClick returns, so the list can be counted at once: the
    // root's line and at least 100 entries.
    QTest::mouseClick(create, Qt::LeftButton);
    ASSERT_GE(list->count(), 101);
    EXPECT_EQ(list->item(0)->text(), "C: (LIST)");
    // Escape ends the modal loop, and Run then returns IDCANCEL.
    QTest::keyClick(window, Qt::Key_Escape);
  });
  EXPECT_EQ(session.Run(), IDCANCEL);
}

}  // namespace
