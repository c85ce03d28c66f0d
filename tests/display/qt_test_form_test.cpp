// A form built from its description, driven through the Qt display as a user would drive it.
#include "qt_test_form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <string>
#include <vector>

#include "components/application.h"
#include "display/qt/message_box.h"
#include "display/qt/qt_display.h"
#include "tests/support/qt_widgets.h"

namespace {

using display::testing::clickButton;
using display::testing::findWidget;
using display::testing::Watchdog;
using display::testing::whenRunning;
using display::testing::whenShown;

TQtTestForm* QtTestForm = nullptr;

TEST(QtTestForm, ItsDescriptionMakesTheWindowAndItsButtonsRunTheirHandlers) {
  Application->Initialize(display::makeQtDisplay());
  Application->Title = "display test";
  Application->CreateForm(QtTestForm);
  ASSERT_NE(QtTestForm, nullptr);
  display::Display& screen = Application->Display();
  // With this handle the step reads the lines back from the display itself, not from the
  // component.
  const display::Handle list = QtTestForm->ListBox1->Handle();

  std::vector<std::string> linesAfterClick;
  QString boxTitle;
  QString boxText;
  // The step is only queued here; it runs inside Run, once the window is exposed.
  whenShown("QtTestForm", [&] {
    QWidget* window = findWidget("QtTestForm");
    EXPECT_EQ(window->windowTitle(), "Display test: Qt");
    EXPECT_EQ(window->frameGeometry(), QRect(192, 107, 256, 428));
    auto* add = findWidget<QPushButton>("bAddLines");
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add->text(), "bAddLines (5 Lines)");
    EXPECT_EQ(add->geometry(), QRect(16, 16, 185, 25));
    EXPECT_EQ(findWidget<QListWidget>("ListBox1")->geometry(), QRect(8, 88, 217, 297));

    ASSERT_TRUE(clickButton("bAddLines"));
    ASSERT_TRUE(clickButton("bAddLines"));
    linesAfterClick = screen.lines(list);

    // The message box holds up the click that opens it, so the step that closes it has to be
    // queued before that click.
    whenRunning([&] {
      auto* box = dynamic_cast<display::detail::TabbedMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      boxTitle = box->windowTitle();
      boxText = box->text();
      box->accept();
    });
    ASSERT_TRUE(clickButton("bShowTabs"));
    window->close();
  });
  // A failed ASSERT leaves only the step, before it closes the window, so without the watchdog Run
  // could go on for good.
  const Watchdog watchdog("the end of QtTestForm's run");
  Application->Run();

  ASSERT_EQ(linesAfterClick.size(), 10u);
  EXPECT_EQ(linesAfterClick.front(), "line 1");
  // The fifth line of a click has i = 4, so 2 * 4 = 8 spaces. The tenth line has the same indent,
  // as i starts again with each click.
  EXPECT_EQ(linesAfterClick[4], "        line 5");
  EXPECT_EQ(linesAfterClick.back(), "        line 10");
  EXPECT_EQ(boxTitle, "display test");
  EXPECT_EQ(boxText, TQtTestForm::kColumns);
}

}  // namespace
