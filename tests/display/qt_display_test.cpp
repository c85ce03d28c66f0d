/*
 * Drives the Qt display through its public interface and compares the outcome with the widgets Qt
 * really created. The fixture builds one window with a list box and two buttons. Since run blocks,
 * a test queues its steps first; they click, close or quit from inside the loop, and the checks on
 * collected values follow once run has returned. Message boxes block in the same way, so the step
 * that closes a box is queued before the box is shown. Exceptions that escape a handler are
 * gathered in errors_.
 */
#include "display/qt/qt_display.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QEvent>
#include <QFontInfo>
#include <QImage>
#include <QListWidget>
#include <QLoggingCategory>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "display/qt/message_box.h"
#include "tests/support/qt_widgets.h"

namespace display {
namespace {

using testing::clickButton;
using testing::findWidget;
using testing::Watchdog;
using testing::whenRunning;
using testing::whenShown;

// All three channels are equal, so the expected QColor is the same whichever end of the number red
// sits at.
constexpr Rgb kFace = 0xF0F0F0;

// A window laid out like the benchmark windows, its controls made out of tab order.
class QtDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    display_ = makeQtDisplay();
    WindowParams params;
    params.name = "TestForm";
    params.className = "TTestForm";
    params.caption = "Test: Qt display";
    params.frame = {192, 107, 256, 428};
    params.color = kFace;
    window_ = display_->createWindow(params);
    list_ = display_->createControl(window_, control(ControlKind::ListBox, "ListBox1", {8, 88, 217, 297}, 2));
    add_ = display_->createControl(window_, control(ControlKind::Button, "bAdd", {16, 16, 185, 25}, 0));
    fail_ = display_->createControl(window_, control(ControlKind::Button, "bFail", {16, 48, 185, 25}, 1));
    display_->setClickHandler(add_, [this] {
      display_->addLine(list_, "line " + std::to_string(display_->lines(list_).size() + 1));
    });
    display_->setClickHandler(fail_, [] { throw std::runtime_error("the handler failed"); });
    display_->setUnhandledExceptionHandler([this](std::exception_ptr error) {
      try {
        // An exception_ptr gives access to its exception only by rethrowing it. One not derived
        // from std::exception would pass the catch below and leave this handler.
        std::rethrow_exception(error);
      } catch (const std::exception& e) {
        errors_.push_back(e.what());
      }
    });
  }

  // The caption is derived from the name, so "bAdd" shows "bAdd caption". The id keeps its
  // default; a test that needs one sets it on the returned params.
  static ControlParams control(ControlKind kind, const std::string& name, Rect bounds, int tabOrder) {
    ControlParams params;
    params.kind = kind;
    params.name = name;
    params.caption = name + " caption";
    params.bounds = bounds;
    params.tabOrder = tabOrder;
    return params;
  }

  // Runs the window with `steps` taken once its loop has started; the last step should end the loop.
  int runWith(std::function<void()> steps) {
    const Watchdog watchdog("the end of TestForm's run");
    // Has to be queued before run, which does not return until the loop ends.
    whenShown("TestForm", std::move(steps));
    return display_->run(window_);
  }

  // Looks the window up afresh on each call, so it gives null once the window is destroyed instead
  // of a dangling pointer.
  static QWidget* windowWidget() { return findWidget("TestForm"); }

  std::unique_ptr<Display> display_;
  Handle window_ = kNoHandle;
  Handle list_ = kNoHandle;
  Handle add_ = kNoHandle;
  Handle fail_ = kNoHandle;
  std::vector<std::string> errors_;
};

TEST_F(QtDisplayTest, WindowAndControlsTakeTheirParams) {
  runWith([this] {
    QWidget* window = windowWidget();
    // A failed ASSERT leaves just this lambda, before quit is reached, so the loop would go on and
    // the wait falls to the Watchdog in runWith.
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isWindow());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "Test: Qt display");
    EXPECT_EQ(window->frameGeometry(), QRect(192, 107, 256, 428));
    const Size client = display_->clientSize(window_);
    EXPECT_EQ(QSize(client.width, client.height), window->size());
    // The frame includes any border and title bar the platform draws, possibly none, so the client
    // area may equal the frame but not exceed it.
    EXPECT_LE(client.width, 256);
    EXPECT_LE(client.height, 428);
    EXPECT_EQ(window->palette().color(QPalette::Window), QColor(0xF0, 0xF0, 0xF0));
    // The params set no font, so this is the default. QFontInfo reports the font actually in use,
    // not merely the one requested.
    EXPECT_EQ(QFontInfo(window->font()).pixelSize(), 11);

    auto* add = findWidget<QPushButton>("bAdd");
    auto* list = findWidget<QListWidget>("ListBox1");
    ASSERT_NE(add, nullptr);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(add->text(), "bAdd caption");
    EXPECT_EQ(add->geometry(), QRect(16, 16, 185, 25));
    EXPECT_EQ(list->geometry(), QRect(8, 88, 217, 297));
    EXPECT_EQ(add->parentWidget(), window);
    display_->quit();
  });
}

TEST_F(QtDisplayTest, TabOrderFollowsTheParamsNotTheOrderOfCreation) {
  runWith([this] {
    std::vector<QString> order;
    QWidget* start = findWidget("bAdd");
    ASSERT_NE(start, nullptr);
    QWidget* widget = start;
    do {
      // The focus chain is a ring that can also hold widgets without tab focus or without a name.
      // They are skipped, and the walk ends on coming back to bAdd, which fixes where the order
      // starts.
      if (widget->focusPolicy() & Qt::TabFocus && !widget->objectName().isEmpty()) {
        order.push_back(widget->objectName());
      }
      widget = widget->nextInFocusChain();
    } while (widget != start);
    EXPECT_EQ(order, (std::vector<QString>{"bAdd", "bFail", "ListBox1"}));
    display_->quit();
  });
}

TEST_F(QtDisplayTest, ListBoxKeepsLinesInTheOrderAdded) {
  EXPECT_TRUE(display_->lines(list_).empty());
  // Unsorted, blanks kept, and 8-bit texts (here the Latin-1 a-umlaut) come back byte for byte.
  const std::vector<std::string> added{"zeta", "alpha", "  C:\\abc", "", "\xE4"};
  for (const std::string& line : added) {
    display_->addLine(list_, line);
  }
  EXPECT_EQ(display_->lines(list_), added);
  display_->clearLines(list_);
  EXPECT_TRUE(display_->lines(list_).empty());
  display_->addLine(list_, "after clearing");
  EXPECT_EQ(display_->lines(list_), std::vector<std::string>{"after clearing"});
}

TEST_F(QtDisplayTest, ClickRunsTheHandlerAndAThrowingOneLeavesTheLoopRunning) {
  bool closeHandlerSawOpenWindow = false;
  // The handler must run while the window is still visible; if it were called after hiding, the
  // flag would stay false.
  display_->setCloseHandler(window_, [&] { closeHandlerSawOpenWindow = windowWidget()->isVisible(); });
  const int status = runWith([this] {
    ASSERT_TRUE(clickButton("bAdd"));
    ASSERT_TRUE(clickButton("bFail"));
    whenRunning([this] {
      ASSERT_TRUE(clickButton("bAdd"));
      windowWidget()->close();
    });
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(display_->lines(list_), (std::vector<std::string>{"line 1", "line 2"}));
  EXPECT_EQ(errors_, std::vector<std::string>{"the handler failed"});
  EXPECT_TRUE(closeHandlerSawOpenWindow);
}

TEST_F(QtDisplayTest, ThrowingCloseHandlerIsReportedAndTheWindowStillCloses) {
  display_->setCloseHandler(window_, [] { throw std::runtime_error("closing failed"); });
  EXPECT_EQ(runWith([] { windowWidget()->close(); }), 0);
  EXPECT_EQ(errors_, std::vector<std::string>{"closing failed"});
  // Closing hides the window without deleting it, so the lookup still finds it here, unlike after
  // destroy.
  EXPECT_FALSE(windowWidget()->isVisible());
}

TEST_F(QtDisplayTest, WithoutAHandlerAnEscapingExceptionIsPrinted) {
  // Removes the handler that SetUp installed; otherwise the error would land in errors_ and
  // nothing would be printed.
  display_->setUnhandledExceptionHandler(nullptr);
  ::testing::internal::CaptureStderr();
  runWith([this] {
    clickButton("bFail");
    display_->quit();
  });
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("the handler failed"), std::string::npos);
}

TEST_F(QtDisplayTest, RunEndsWhenTheWindowIsDestroyed) {
  // Destroying the window is enough to end the loop, with the same status 0 as closing it.
  EXPECT_EQ(runWith([this] { display_->destroy(window_); }), 0);
  EXPECT_EQ(windowWidget(), nullptr);
  display_->destroy(window_);  // unknown by now: ignored
}

TEST_F(QtDisplayTest, HandlersMayDestroyTheirOwnButtonAndWindow) {
  // Both handlers destroy an object whose own click is still being delivered, so the display must
  // not pull the widget away from under the running event.
  display_->setClickHandler(add_, [this] { display_->destroy(add_); });
  display_->setClickHandler(fail_, [this] { display_->destroy(window_); });
  bool buttonGone = false;
  const int status = runWith([&] {
    ASSERT_TRUE(clickButton("bAdd"));
    whenRunning([&] {
      // Looked up in a later step, which leaves the display room to delete the button after its
      // click handler has returned.
      buttonGone = findWidget("bAdd") == nullptr;
      clickButton("bFail");
    });
  });
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(buttonGone);
  // The list went with its window, so its handle is now refused like one that was never given out.
  EXPECT_THROW(display_->lines(list_), std::invalid_argument);
}

TEST_F(QtDisplayTest, QuitBeforeRunMakesRunReturnAtOnce) {
  // The request has to be remembered although no loop is running yet; if it were lost, run would
  // wait for a window nobody closes.
  display_->quit();
  const Watchdog watchdog("run to return at once");
  EXPECT_EQ(display_->run(window_), 0);
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
 public:
  int paints = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      ++paints;
    }
    // Returning false passes the event on, so the widget still paints as usual while being
    // counted.
    return false;
  }
};

TEST_F(QtDisplayTest, UpdateNowPaintsAtOnceWithoutHandlingOtherEvents) {
  PaintCounter counter;
  bool otherEventHandled = false;
  // Starting at -1 tells a handler that never ran from one that saw no paint.
  int paintsBefore = -1;
  int paintsAfter = -1;
  display_->setClickHandler(add_, [&] {
    // A list widget paints its items on its viewport, so a filter on the list itself would miss
    // these paint events.
    findWidget<QListWidget>("ListBox1")->viewport()->installEventFilter(&counter);
    // A zero timer fires as soon as the event loop gets a turn, so it would reveal an updateNow
    // that handled pending events in order to paint.
    QTimer::singleShot(0, [&] { otherEventHandled = true; });
    display_->addLine(list_, "painted at once");
    // Still 0 here: adding a line schedules a repaint but does not carry it out.
    paintsBefore = counter.paints;
    display_->updateNow(list_);
    paintsAfter = counter.paints;
    // Must be checked inside the handler, because the timer may fire rightfully once control is
    // back in the loop.
    EXPECT_FALSE(otherEventHandled);
  });
  runWith([this] {
    clickButton("bAdd");
    display_->quit();
  });
  EXPECT_EQ(paintsBefore, 0);
  EXPECT_GE(paintsAfter, 1);
}

struct MessageCase {
  const char* name;
  MessageKind kind;
  std::string title;
  std::string text;
};

// GoogleTest finds this overload through the argument's namespace and prints the case's name
// instead of the bytes of the struct.
void PrintTo(const MessageCase& c, std::ostream* out) {
  *out << c.name;
}

class QtMessageBoxTest : public QtDisplayTest, public ::testing::WithParamInterface<MessageCase> {};

TEST_P(QtMessageBoxTest, ShowsTitleKindAndTextUntilClosed) {
  const MessageCase& c = GetParam();
  QString seenTitle;
  QString seenText;
  MessageKind seenKind{};
  bool modal = false;
  // Queued first because showMessageBox blocks until the box is closed; the step runs in the box's
  // own loop.
  whenRunning([&] {
    auto* box = dynamic_cast<detail::TabbedMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    // The values are copied out while the box is open, as it can't be relied on to exist once
    // showMessageBox has returned.
    seenTitle = box->windowTitle();
    seenText = box->text();
    seenKind = box->kind();
    modal = box->isModal();
    box->accept();
  });
  const Watchdog watchdog("the message box to close");
  display_->showMessageBox(c.title, c.text, c.kind);
  EXPECT_TRUE(modal);
  EXPECT_EQ(seenTitle.toStdString(), c.title);
  EXPECT_EQ(seenText.toLatin1().toStdString(), c.text);
  EXPECT_EQ(seenKind, c.kind);
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, QtMessageBoxTest,
    ::testing::Values(
        MessageCase{"TabsAndLineFeeds", MessageKind::Information, "merrow-oop",
                    "Time:\t\t00:00:01.234\nfor Construction:\t00:00:00.500\nfor Find:\t\t00:00:00.001"},
        MessageCase{"PaddedColumnsAndCrLf", MessageKind::Information, "ostra-oop",
                    "Time:                    \t00:01:234\r\nFind:                    \t00:00:001\r\n"},
        MessageCase{"Error", MessageKind::Error, "ostra-plain", "Out of memory."}),
    [](const ::testing::TestParamInfo<MessageCase>& param) { return param.param.name; });

// What the logging category `category` logs while this lives, under the given logging rules.
class CategoryLog {
 public:
  // Qt's message handler is a plain function set for the whole process, so what it collects must
  // be static. Hence one log at a time: a second would replace category_, and its end would clear
  // the lines of the first.
  CategoryLog(const char* category, const char* rules) : previous_(qInstallMessageHandler(&collect)) {
    category_ = category;
    QLoggingCategory::setFilterRules(QString::fromLatin1(rules));
  }
  ~CategoryLog() {
    // The rules go back to empty and the handler to the one found at construction. The lines are
    // static, so they are cleared here for the next log to start empty.
    QLoggingCategory::setFilterRules({});
    qInstallMessageHandler(previous_);
    lines_.clear();
  }
  // A copy would restore the handler and clear the lines a second time, while the other object
  // still relies on them.
  CategoryLog(const CategoryLog&) = delete;
  CategoryLog& operator=(const CategoryLog&) = delete;

  static const std::vector<std::string>& lines() { return lines_; }

 private:
  static void collect(QtMsgType, const QMessageLogContext& context, const QString& message) {
    // Compares the characters, not the pointers. Messages of other categories are dropped rather
    // than passed on to previous_.
    if (context.category == category_) {
      lines_.push_back(message.toStdString());
    }
  }

  static inline std::string category_;
  static inline std::vector<std::string> lines_;
  QtMessageHandler previous_;
};

TEST_F(QtDisplayTest, MessageBoxLogNamesEachBoxOnlyWhenTurnedOn) {
  struct Case {
    const char* rules;
    MessageKind kind;
    std::string title;
    std::string text;
    std::vector<std::string> logged;
  };
  // With no rules nothing is logged. The second rule turns on the whole category, the third its
  // info level alone, which is enough for an information box. The expected texts are raw strings,
  // so a tab in the box has to appear in the log as a backslash and a "t", which keeps each box on
  // one line.
  const Case cases[] = {
      {"", MessageKind::Error, "ostra-plain", "Out of memory.", {}},
      {"vantrel.display.messagebox=true",
       MessageKind::Error,
       "ostra-plain",
       "Out of memory.",
       {R"(error box, title "ostra-plain", text "Out of memory.")"}},
      {"vantrel.display.messagebox.info=true",
       MessageKind::Information,
       "merrow-oop",
       "Time:\t\t00:00:01.234\r\nfor Find:\t\t00:00:00.001",
       {R"(information box, title "merrow-oop", text "Time:\t\t00:00:01.234\r\nfor Find:\t\t00:00:00.001")"}},
  };
  for (const Case& c : cases) {
    // Made anew for each case, so the lines of one box can't be counted for the next.
    const CategoryLog log("vantrel.display.messagebox", c.rules);
    whenRunning([] {
      if (QWidget* box = QApplication::activeModalWidget()) {
        box->close();
      }
    });
    const Watchdog watchdog("the message box to close");
    display_->showMessageBox(c.title, c.text, c.kind);
    EXPECT_EQ(log.lines(), c.logged) << "rules: " << c.rules;
  }
}

TEST_F(QtDisplayTest, ListBoxLogNamesEachLineAndClearingOnlyWhenTurnedOn) {
  // A list box of a dialog template has an id and no name.
  ControlParams unnamed = control(ControlKind::ListBox, "", {8, 390, 217, 30}, 3);
  // With an empty name the log has to fall back on the id, hence "#1000: cleared" below.
  unnamed.id = 1000;
  const Handle dialogList = display_->createControl(window_, unnamed);
  for (const bool on : {false, true}) {
    const CategoryLog log("vantrel.display.listbox", on ? "vantrel.display.listbox.info=true" : "");
    display_->addLine(list_, "C: (LIST)");
    display_->addLine(list_, "  a\tb");
    display_->clearLines(list_);
    display_->clearLines(dialogList);
    // The first string needs the delimiter x because its text contains a parenthesis followed by a
    // quote, which would end a plain raw string early.
    const std::vector<std::string> expected = {R"x(ListBox1: line "C: (LIST)")x",
                                               R"(ListBox1: line "  a\tb")", "ListBox1: cleared",
                                               "#1000: cleared"};
    EXPECT_EQ(log.lines(), on ? expected : std::vector<std::string>{});
  }
}

TEST_F(QtDisplayTest, MessageBoxFromAHandlerIsModalOverTheWindow) {
  QWidget* parent = nullptr;
  display_->setClickHandler(add_, [&] { display_->showMessageBox("t", "shown", MessageKind::Information); });
  runWith([&] {
    // Queued before the click, since clickButton does not return until the box that the handler
    // opens has been closed.
    whenRunning([&] {
      QWidget* box = QApplication::activeModalWidget();
      ASSERT_NE(box, nullptr);
      parent = box->parentWidget();
      box->close();
      // Called while the box and the click handler are still on the stack; the window's loop must
      // end once they have returned.
      display_->quit();
    });
    clickButton("bAdd");
  });
  EXPECT_EQ(parent, windowWidget());
}

std::vector<std::uint8_t> imageFile(const char* format, QColor color) {
  QImage image(32, 32, QImage::Format_ARGB32);
  image.fill(color);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  // The buffer must be open for writing before the image is saved into it, or save fails.
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(image.save(&buffer, format));
  // The braces select the iterator-pair constructor, as a char pointer can't become a single byte
  // element.
  return {bytes.begin(), bytes.end()};
}

class QtIconTest : public QtDisplayTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(QtIconTest, MinimisedWindowIsPaintedByItsHandler) {
  display_->setIcon(window_, imageFile(GetParam(), Qt::red));
  const Size icon = display_->iconSize();
  EXPECT_EQ(icon.width, 32);
  EXPECT_EQ(icon.height, 32);
  int paints = 0;
  display_->setPaintHandler(window_, [&](Painter& painter) {
    ++paints;
    // The handler paints the background itself; the pixel checks just outside the icon depend on
    // it.
    painter.eraseBackground();
    painter.drawIcon(2, 2);
  });
  QImage picture;
  runWith([&] {
    EXPECT_FALSE(display_->isMinimized(window_));
    windowWidget()->showMinimized();
    EXPECT_TRUE(display_->isMinimized(window_));
    // The window alone: its buttons would cover the icon.
    picture = QImage(windowWidget()->size(), QImage::Format_ARGB32);
    // Renders synchronously into the picture, so the paint handler has run by the time this
    // returns.
    windowWidget()->render(&picture, {}, {}, QWidget::DrawWindowBackground);
    display_->quit();
  });
  // No exact count, because the platform may ask for paints of its own besides the render above.
  EXPECT_GE(paints, 1);
  ASSERT_FALSE(picture.isNull());
  // The icon covers 32 pixels from 2, that is 2 to 33 in both directions. So (2, 2) and (33, 33)
  // are its corners, and (1, 1) and (34, 34) lie just outside.
  EXPECT_EQ(picture.pixelColor(2, 2), QColor(Qt::red));
  EXPECT_EQ(picture.pixelColor(33, 33), QColor(Qt::red));
  EXPECT_EQ(picture.pixelColor(1, 1), QColor(0xF0, 0xF0, 0xF0));
  EXPECT_EQ(picture.pixelColor(34, 34), QColor(0xF0, 0xF0, 0xF0));
}

INSTANTIATE_TEST_SUITE_P(Formats, QtIconTest, ::testing::Values("PNG", "ICO"));

TEST_F(QtDisplayTest, NormalWindowIgnoresThePaintHandler) {
  int paints = 0;
  display_->setPaintHandler(window_, [&](Painter&) { ++paints; });
  runWith([this] {
    QImage picture(windowWidget()->size(), QImage::Format_ARGB32);
    // The same render as in the icon test but without minimising, so the handler would be counted
    // if the window's state were ignored.
    windowWidget()->render(&picture, {}, {}, QWidget::DrawWindowBackground);
    display_->quit();
  });
  EXPECT_EQ(paints, 0);
}

TEST_F(QtDisplayTest, WindowSizedByItsClientAreaKeepsThatSize) {
  WindowParams params;
  params.name = "ClientSized";
  params.caption = "Client sized";
  params.frame = {0, 0, 230, 437};
  // Makes 230 by 437 the size inside the frame; the fixture's window uses the default extent,
  // where the numbers include the frame.
  params.extent = Extent::Client;
  const Handle dialog = display_->createWindow(params);
  QWidget* widget = findWidget("ClientSized");
  ASSERT_NE(widget, nullptr);
  widget->show();
  // This window is shown without run, so pending events are handled here to let the platform
  // settle its size before it is measured.
  QApplication::processEvents();
  EXPECT_EQ(widget->size(), QSize(230, 437));
  const Size client = display_->clientSize(dialog);
  EXPECT_EQ(client.width, 230);
  EXPECT_EQ(client.height, 437);
  display_->destroy(dialog);
}

// A dialog font of 11 pixels: characters about six pixels wide, lines at least 11 pixels high.
TEST_F(QtDisplayTest, AverageCharSizeMeasuresTheFont) {
  const Size size = display_->averageCharSize(Font{});
  EXPECT_GE(size.width, 4);
  EXPECT_LE(size.width, 8);
  EXPECT_GE(size.height, 11);
  EXPECT_LE(size.height, 16);
  Font large;
  // Twice the 11 pixels of the default font in magnitude, so its characters must come out wider.
  large.height = -22;
  EXPECT_GT(display_->averageCharSize(large).width, size.width);
}

TEST_F(QtDisplayTest, EscapeAndEnterReachTheDialogKeyHandlerAndEnterClicksAFocusedButton) {
  std::vector<DialogKey> keys;
  display_->setDialogKeyHandler(window_, [&](DialogKey key) { keys.push_back(key); });
  runWith([&] {
    auto* list = findWidget<QListWidget>("ListBox1");
    auto* add = findWidget<QPushButton>("bAdd");
    ASSERT_NE(list, nullptr);
    ASSERT_NE(add, nullptr);
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Escape);
    QTest::keyClick(list, Qt::Key_Return);
    // An ordinary key must not reach the dialog key handler; if it did, keys would hold a third
    // entry.
    QTest::keyClick(list, Qt::Key_A);
    add->setFocus();
    QTest::keyClick(add, Qt::Key_Enter);
    display_->quit();
  });
  EXPECT_EQ(keys, (std::vector<DialogKey>{DialogKey::Escape, DialogKey::Enter}));
  EXPECT_EQ(display_->lines(list_), std::vector<std::string>{"line 1"});
}

TEST_F(QtDisplayTest, UnreadableIconIsRefused) {
  const std::vector<std::uint8_t> junk{'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
  // The bytes spell "not an image", so no decoder accepts them, and the display must report that
  // by throwing instead of keeping an empty icon.
  EXPECT_THROW(display_->setIcon(window_, junk), std::invalid_argument);
}

TEST_F(QtDisplayTest, UnknownHandlesAreRefused) {
  // A handle that exists but belongs to the wrong kind of object is refused with the same
  // exception as the unknown 12345 below.
  EXPECT_THROW(display_->addLine(add_, "a button has no lines"), std::invalid_argument);
  EXPECT_THROW(display_->lines(12345), std::invalid_argument);
  EXPECT_THROW(display_->setClickHandler(list_, [] {}), std::invalid_argument);
  EXPECT_THROW(display_->clientSize(list_), std::invalid_argument);
}

}  // namespace
}  // namespace display
