// A dialog's frame styles on the Qt display (offscreen): only a sizing frame lets the user resize it.
#include <QApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include "display/qt/qt_display.h"
#include "framework/dialog.h"
#include "system/dialog_template.h"
#include "system/messages.h"
#include "system/resources.h"
#include "test_application.h"
#include "tests/support/qt_widgets.h"

namespace framework {
namespace {

using display::testing::Watchdog;
using display::testing::whenRunning;

constexpr DWORD kFrame = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_SETFONT;

struct Frame {
  const char* name;
  int templateId;
  DWORD style;
  bool resizable;
};

// GoogleTest finds this by argument-dependent lookup and prints a failing parameter by its name
// instead of its raw bytes.
void PrintTo(const Frame& frame, std::ostream* out) {
  *out << frame.name;
}

// Resizability follows WS_THICKFRAME alone: minimize and maximize boxes leave the first frame
// fixed, and DS_MODALFRAME does not stop the second from being sized.
constexpr Frame kFrames[] = {
    {"ModalFrame", 301, kFrame | DS_MODALFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX, false},
    {"ModalFrameWithSizingFrame", 302, kFrame | DS_MODALFRAME | WS_THICKFRAME, true},
    {"CaptionOnly", 303, kFrame, false},
    {"SizingFrame", 304, kFrame | WS_THICKFRAME, true},
};

constexpr DialogItemTemplate kItems[] = {
    {IDOK, "BUTTON", "OK", 10, 10, 50, 14, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON}};

// The frame's name becomes the caption, by which WindowTitled later finds the dialog's window.
constexpr DialogTemplate Template(const Frame& frame) {
  return {.caption = frame.name,
          .x = 0,
          .y = 0,
          .cx = 150,
          .cy = 100,
          .style = frame.style,
          .exStyle = 0,
          .typeface = "MS Shell Dlg",
          .pointSize = 8,
          .items = kItems};
}

constexpr DialogTemplate kTemplates[] = {Template(kFrames[0]), Template(kFrames[1]), Template(kFrames[2]),
                                         Template(kFrames[3])};
// Ties each id to its template, since the test hands Dialog just an id. The templates are
// compile-time constants, so they are ready before these objects are constructed at start-up.
const system_calls::DialogResource resources[] = {{kFrames[0].templateId, kTemplates[0]},
                                                  {kFrames[1].templateId, kTemplates[1]},
                                                  {kFrames[2].templateId, kTemplates[2]},
                                                  {kFrames[3].templateId, kTemplates[3]}};

// Gives the first top-level widget with this title, or null, so open windows must have different
// titles.
QWidget* WindowTitled(const char* caption) {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->windowTitle() == caption) {
      return widget;
    }
  }
  return nullptr;
}

class DialogFrame : public testing::TestWithParam<Frame> {
 protected:
  void SetUp() override { testApplication.Connect(display::makeQtDisplay()); }
  void TearDown() override { testApplication.Disconnect(); }
};

// A fixed dialog's least and greatest sizes are its size, on the widget and on its window, which is
// what the window manager reads to offer resizing or not.
TEST_P(DialogFrame, IsFixedUnlessItHasASizingFrame) {
  // DoModal blocks until the dialog ends, so the checks are queued first and run inside its loop.
  // An ASSERT that fails returns from the lambda alone and skips the Escape that would end the
  // dialog; the watchdog is there for a run that does not end.
  Dialog dialog(GetParam().templateId);
  const Watchdog watchdog(std::string("the end of the run of ") + GetParam().name);
  whenRunning([&] {
    QWidget* window = WindowTitled(GetParam().name);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    const QSize size = window->size();
    // The template's 150 is in dialog units; in pixels the window must come out wider.
    EXPECT_GT(size.width(), 150);
    if (GetParam().resizable) {
      EXPECT_LT(window->minimumSize().width(), size.width());
      EXPECT_GT(window->maximumSize().width(), size.width());
    } else {
      EXPECT_EQ(window->minimumSize(), size);
      EXPECT_EQ(window->maximumSize(), size);
      EXPECT_EQ(window->windowHandle()->minimumSize(), window->windowHandle()->maximumSize());
      // With both limits equal to the size, a request for twice as much is held to it.
      window->resize(size * 2);
      EXPECT_EQ(window->size(), size) << "a fixed dialog keeps its size";
    }
    QTest::keyClick(window, Qt::Key_Escape);
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

// Names each case after its frame, as in
// Styles/DialogFrame.IsFixedUnlessItHasASizingFrame/CaptionOnly; GoogleTest needs these suffixes
// to be unique and without spaces.
INSTANTIATE_TEST_SUITE_P(Styles, DialogFrame, testing::ValuesIn(kFrames),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace framework
