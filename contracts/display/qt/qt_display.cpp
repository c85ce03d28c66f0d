#include "display/qt/qt_display.h"

#include <QApplication>
#include <QBuffer>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QIcon>
#include <QImageReader>
#include <QKeyEvent>
#include <QListWidget>
#include <QLoggingCategory>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QThreadPool>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cerrno>
#include <iostream>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "display/qt/desktop_program.h"
#include "display/qt/memory_reserve.h"
#include "display/qt/message_box.h"
#include "display/qt/startup_messages.h"

namespace display {
namespace {

// "vantrel.display.listbox": every line added to a list box and every clearing, at info level, the list
// box named. Off unless turned on, as the message box category is, for a script that must know what a
// program listed.
Q_LOGGING_CATEGORY(listBoxLog, "vantrel.display.listbox", QtWarningMsg)

// Texts are 8-bit; each byte is the character of the same code (Latin-1), as in the headless display.
QString toQString(std::string_view text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

std::string toText(const QString& text) {
  const QByteArray bytes = text.toLatin1();
  return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

QColor toColor(Rgb rgb) {
  return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// The named family where installed, else DejaVu Sans: at the classic 11 pixels its lines are 13 pixels
// high, as the forms' text height expects.
QString installedFamily(const QString& wanted) {
  for (const QString& family : {wanted, QStringLiteral("DejaVu Sans")}) {
    if (QFontDatabase::hasFamily(family)) {
      return family;
    }
  }
  return {};
}

QFont toQFont(const Font& font) {
  QFont result;
  const QString family = installedFamily(toQString(font.name));
  if (family.isEmpty()) {
    result.setStyleHint(QFont::SansSerif);
  } else {
    result.setFamily(family);
  }
  result.setBold(font.bold);
  result.setItalic(font.italic);
  result.setUnderline(font.underline);
  result.setStrikeOut(font.strikeOut);
  if (font.height < 0) {
    result.setPixelSize(-font.height);
  } else if (font.height > 0) {
    // A positive height is the whole cell, leading included: the largest size whose lines fit in it.
    int size = font.height;
    result.setPixelSize(size);
    while (size > 1 && QFontMetrics(result).height() > font.height) {
      result.setPixelSize(--size);
    }
  }
  return result;
}

void applyTextColor(QWidget& widget, Rgb color) {
  QPalette palette = widget.palette();
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}) {
    palette.setColor(role, toColor(color));
  }
  widget.setPalette(palette);
}

void printUnhandled(std::exception_ptr error) noexcept {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    std::cerr << "unhandled exception: " << e.what() << '\n';
  } catch (...) {
    std::cerr << "unhandled exception of unknown type\n";
  }
}

// Runs the program's code for the toolkit. Nothing thrown may unwind through Qt's frames (they have no
// unwind tables), so every call is caught here and handed to the program's handler.
class Dispatcher {
 public:
  template <class F>
  void call(F&& f) noexcept {
    ++depth_;
    try {
      std::forward<F>(f)();
    } catch (...) {
      report(std::current_exception());
    }
    --depth_;
  }

  void report(std::exception_ptr error) noexcept {
    if (!handler_) {
      printUnhandled(error);
      return;
    }
    try {
      handler_(error);
    } catch (...) {
      printUnhandled(std::current_exception());
    }
  }

  bool dispatching() const noexcept { return depth_ > 0; }
  void setHandler(ExceptionCallback handler) { handler_ = std::move(handler); }

 private:
  ExceptionCallback handler_;
  int depth_ = 0;
};

// Runs a copy of `callback`, if set, so that the handler may replace itself or destroy what holds it
// while it runs. Called inside a dispatch, where even a failing copy is caught.
void RunCopy(const Callback& callback) {
  if (callback) {
    Callback{callback}();
  }
}

// The last net for anything that still reaches the event loop.
class GuardedApplication final : public QApplication {
 public:
  GuardedApplication(int& argc, char** argv, Dispatcher& dispatcher)
      : QApplication(argc, argv), dispatcher_(dispatcher) {}

  bool notify(QObject* receiver, QEvent* event) override {
    try {
      return QApplication::notify(receiver, event);
    } catch (...) {
      dispatcher_.report(std::current_exception());
      return false;
    }
  }

 private:
  Dispatcher& dispatcher_;
};

class WidgetPainter final : public Painter {
 public:
  WidgetPainter(QPainter& painter, const QWidget& widget, const QIcon& icon, QColor color)
      : painter_(painter), widget_(widget), icon_(icon), color_(color) {}

  void drawIcon(int x, int y) override {
    const int side = QApplication::style()->pixelMetric(QStyle::PM_LargeIconSize);
    painter_.drawPixmap(x, y, icon_.pixmap(QSize(side, side)));
  }
  void eraseBackground() override { painter_.fillRect(widget_.rect(), color_); }

 private:
  QPainter& painter_;
  const QWidget& widget_;
  const QIcon& icon_;
  QColor color_;
};

// A top-level window whose outer frame takes the rectangle it was made with.
class WindowWidget final : public QWidget {
 public:
  WindowWidget(const WindowParams& params, Dispatcher& dispatcher)
      : frame_(params.frame),
        color_(toColor(params.color)),
        dispatcher_(dispatcher),
        resizable_(params.resizable),
        framed_(params.extent == Extent::Client) {
    setWindowTitle(toQString(params.caption));
    setObjectName(toQString(params.name));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, color_);
    setPalette(palette);
    setAutoFillBackground(true);
    setFont(toQFont(params.font));
    applyTextColor(*this, params.font.color);
    // Until the window manager has framed the window its margins are unknown; an outer size is
    // corrected by them once they are (see event()). A client size is the widget's own.
    sizeTo(frame_.width, frame_.height);
    move(frame_.left, frame_.top);
  }

  Callback onClose;
  PaintCallback onPaint;
  KeyCallback onKey;
  Callback onClosed;  // the display's own, after the window has closed
  QIcon icon;

 protected:
  bool event(QEvent* event) override {
    switch (event->type()) {
      case QEvent::Show:
      case QEvent::Move:
      case QEvent::Resize:
      case QEvent::WindowStateChange:
        fitFrame();
        break;
      default:
        break;
    }
    return QWidget::event(event);
  }

  void closeEvent(QCloseEvent* event) override {
    dispatcher_.call([this] { RunCopy(onClose); });
    event->accept();
    dispatcher_.call([this] { RunCopy(onClosed); });
  }

  // Escape and Enter that no control took. Enter on a focused button clicks it, as in a dialog, where
  // the focused button is the one Enter presses.
  void keyPressEvent(QKeyEvent* event) override {
    const int key = event->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (enter) {
      if (auto* button = qobject_cast<QPushButton*>(focusWidget())) {
        button->click();
        return;
      }
    }
    if ((enter || key == Qt::Key_Escape) && onKey) {
      const DialogKey dialogKey = enter ? DialogKey::Enter : DialogKey::Escape;
      dispatcher_.call([this, dialogKey] { KeyCallback{onKey}(dialogKey); });
      return;
    }
    QWidget::keyPressEvent(event);
  }

  void paintEvent(QPaintEvent* event) override {
    if (!isMinimized() || !onPaint) {
      QWidget::paintEvent(event);
      return;
    }
    QPainter painter(this);
    WidgetPainter target(painter, *this, icon, color_);
    dispatcher_.call([&] { PaintCallback{onPaint}(target); });
  }

 private:
  void fitFrame() {
    if (framed_ || windowHandle() == nullptr) {
      return;
    }
    const QMargins margins = windowHandle()->frameMargins();
    if (margins.isNull()) {
      return;
    }
    framed_ = true;
    sizeTo(std::max(1, frame_.width - margins.left() - margins.right()),
           std::max(1, frame_.height - margins.top() - margins.bottom()));
    move(frame_.left, frame_.top);
  }

  // A fixed window's least and greatest size are its size, so the window manager offers no resizing.
  void sizeTo(int width, int height) {
    if (resizable_) {
      resize(width, height);
    } else {
      setFixedSize(width, height);
    }
  }

  Rect frame_;
  QColor color_;
  Dispatcher& dispatcher_;
  bool resizable_;
  bool framed_ = false;
};

// Gives every row of a list box the same height, as a list box with a fixed item height does.
class ItemHeightDelegate final : public QStyledItemDelegate {
 public:
  ItemHeightDelegate(int height, QObject* parent) : QStyledItemDelegate(parent), height_(height) {}

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return {QStyledItemDelegate::sizeHint(option, index).width(), height_};
  }

 private:
  int height_;
};

class QtDisplay final : public Display {
 public:
  QtDisplay() {
    if (QCoreApplication::instance() == nullptr) {
      // Before any window: asked for its usage or version, the program answers and ends.
      detail::AnswerHelpOrVersion();
      const detail::StartupMessages startup;
      app_ = std::make_unique<GuardedApplication>(argc_, argv_, dispatcher_);
    } else if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
      throw std::logic_error("the Qt display needs a QApplication, not a bare core application");
    }
    // Closing the main window ends run(); other windows closing (a message box) must not.
    QApplication::setQuitOnLastWindowClosed(false);
    // Qt's raster painting hands wide fills to the global thread pool and waits for them; a pool thread
    // that cannot be started when memory runs out leaves that wait, and the program, hung. So the pool
    // keeps one thread, made now while memory is there, for as long as the program runs.
    QThreadPool* const pool = QThreadPool::globalInstance();
    pool->setMaxThreadCount(1);
    pool->setExpiryTimeout(-1);
    pool->start([] {});
  }

  ~QtDisplay() override {
    controls_.clear();
    windows_.clear();
    for (const QPointer<QWidget>& widget : doomed_) {
      delete widget.data();
    }
  }

  QtDisplay(const QtDisplay&) = delete;
  QtDisplay& operator=(const QtDisplay&) = delete;

  Handle createWindow(const WindowParams& params) override {
    auto widget = std::make_unique<WindowWidget>(params, dispatcher_);
    const Handle handle = nextHandle_++;
    widget->onClosed = [this, handle] {
      if (handle == running_) {
        QCoreApplication::exit(0);
      }
    };
    windows_.emplace(handle, std::move(widget));
    return handle;
  }

  Handle createControl(Handle window, const ControlParams& params) override {
    WindowWidget& parent = windowWidget(window);
    const Handle handle = nextHandle_++;
    Control control{window, params.kind, params.id, params.tabOrder, nullptr, nullptr, {}};
    if (params.kind == ControlKind::Button) {
      control.button = new QPushButton(toQString(params.caption), &parent);
      control.widget = control.button;
      QObject::connect(control.button, &QPushButton::clicked, [this, handle] { click(handle); });
    } else {
      auto* list = new QListWidget(&parent);
      list->setItemDelegate(new ItemHeightDelegate(params.itemHeight, list));
      list->setUniformItemSizes(true);
      list->setSelectionMode(QAbstractItemView::SingleSelection);
      list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      list->setTextElideMode(Qt::ElideNone);
      control.widget = list;
    }
    control.widget->setObjectName(toQString(params.name));
    control.widget->setFont(toQFont(params.font));
    applyTextColor(*control.widget, params.font.color);
    control.widget->setGeometry(params.bounds.left, params.bounds.top, params.bounds.width,
                                params.bounds.height);
    control.widget->show();
    controls_.emplace(handle, std::move(control));
    chainTabOrder(window);
    return handle;
  }

  void destroy(Handle handle) override {
    if (auto control = controls_.find(handle); control != controls_.end()) {
      QWidget* widget = control->second.widget;
      controls_.erase(control);
      retire(widget);
      return;
    }
    auto window = windows_.find(handle);
    if (window == windows_.end()) {
      return;
    }
    std::erase_if(controls_, [handle](const auto& entry) { return entry.second.window == handle; });
    if (running_ == handle) {
      QCoreApplication::exit(0);
    }
    retire(window->second.release());
    windows_.erase(window);
  }

  void setCaption(Handle handle, std::string_view caption) override {
    if (auto window = windows_.find(handle); window != windows_.end()) {
      window->second->setWindowTitle(toQString(caption));
      return;
    }
    Control& control = find(handle, "control");
    if (control.button != nullptr) {
      control.button->setText(toQString(caption));
    }
  }

  void setClickHandler(Handle button, Callback onClick) override {
    Control& control = find(button, "button");
    if (control.button == nullptr) {
      throw std::invalid_argument("display: control " + std::to_string(button) + " is not a button");
    }
    control.onClick = std::move(onClick);
  }

  void setCloseHandler(Handle window, Callback onClose) override {
    windowWidget(window).onClose = std::move(onClose);
  }

  void addLine(Handle listBox, std::string_view line) override {
    const QString text = toQString(line);
    list(listBox).addItem(text);
    qCInfo(listBoxLog).nospace() << qPrintable(logName(listBox)) << ": line " << text;
  }

  void clearLines(Handle listBox) override {
    list(listBox).clear();
    qCInfo(listBoxLog).nospace() << qPrintable(logName(listBox)) << ": cleared";
  }

  void updateNow(Handle handle) override {
    QWidget* widget = nullptr;
    if (auto window = windows_.find(handle); window != windows_.end()) {
      widget = window->second.get();
    } else {
      widget = find(handle, "control").widget;
    }
    // An item view lays out its rows on a timer; they must be in place before the repaint.
    if (auto* view = dynamic_cast<QAbstractItemView*>(widget)) {
      view->doItemsLayout();
    }
    widget->repaint();
  }

  std::vector<std::string> lines(Handle listBox) const override {
    const QListWidget& box = list(listBox);
    std::vector<std::string> result;
    result.reserve(static_cast<std::size_t>(box.count()));
    for (int row = 0; row < box.count(); ++row) {
      result.push_back(toText(box.item(row)->text()));
    }
    return result;
  }

  void showMessageBox(std::string_view title, std::string_view text, MessageKind kind) override {
    // The box may be the one that reports that memory ran out.
    reserve_.Release();
    {
      const QString boxTitle = toQString(title);
      const QString boxText = toQString(text);
      detail::TabbedMessageBox box(boxTitle, boxText, kind, toQFont(Font{}), boxOwner());
      // Logged here rather than from inside the box's loop, where nothing thrown may pass.
      qCInfo(detail::messageBoxLog).nospace() << (kind == MessageKind::Error ? "error" : "information")
                                              << " box, title " << boxTitle << ", text " << boxText;
      box.exec();
    }
    reserve_.Replenish();
  }

  void setIcon(Handle window, std::span<const std::uint8_t> imageFile) override {
    WindowWidget& widget = windowWidget(window);
    QByteArray bytes(reinterpret_cast<const char*>(imageFile.data()),
                     static_cast<qsizetype>(imageFile.size()));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // An icon file holds several pictures; the icon picks the one that fits each use.
    QImageReader reader(&buffer);
    QIcon icon;
    do {
      const QImage image = reader.read();
      if (!image.isNull()) {
        icon.addPixmap(QPixmap::fromImage(image));
      }
    } while (reader.jumpToNextImage());
    if (icon.isNull()) {
      throw std::invalid_argument("display: the icon is not a readable image: " +
                                  reader.errorString().toStdString());
    }
    widget.icon = icon;
    widget.setWindowIcon(icon);
  }

  bool isMinimized(Handle window) const override { return windowWidget(window).isMinimized(); }

  Size clientSize(Handle window) const override {
    const QSize size = windowWidget(window).size();
    return {size.width(), size.height()};
  }

  Size iconSize() const override {
    const int side = QApplication::style()->pixelMetric(QStyle::PM_LargeIconSize);
    return {side, side};
  }

  // As the platform measures a dialog font: the width of the 52 letters, averaged and rounded, and the
  // line height.
  Size averageCharSize(const Font& font) const override {
    const QFontMetrics metrics(toQFont(font));
    const int letters =
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return {(letters / 26 + 1) / 2, metrics.height()};
  }

  void setPaintHandler(Handle window, PaintCallback onPaint) override {
    windowWidget(window).onPaint = std::move(onPaint);
  }

  void setDialogKeyHandler(Handle window, KeyCallback onKey) override {
    windowWidget(window).onKey = std::move(onKey);
  }

  int run(Handle mainWindow) override {
    WindowWidget& window = windowWidget(mainWindow);
    if (std::exchange(quitRequested_, false)) {
      return 0;
    }
    running_ = mainWindow;
    window.show();
    const int status = QApplication::exec();
    running_ = kNoHandle;
    quitRequested_ = false;
    return status;
  }

  void quit() override {
    quitRequested_ = running_ == kNoHandle;
    QCoreApplication::exit(0);
  }

  void setUnhandledExceptionHandler(ExceptionCallback handler) override {
    dispatcher_.setHandler(std::move(handler));
  }

 private:
  struct Control {
    Handle window;
    ControlKind kind;
    int id;
    int tabOrder;
    QWidget* widget;      // owned by its window's widget
    QPushButton* button;  // the same widget, for buttons
    Callback onClick;
  };

  WindowWidget& windowWidget(Handle handle) const {
    auto window = windows_.find(handle);
    if (window == windows_.end()) {
      throw std::invalid_argument("display: no window " + std::to_string(handle));
    }
    return *window->second;
  }

  Control& find(Handle handle, const char* what) {
    return const_cast<Control&>(std::as_const(*this).find(handle, what));
  }
  const Control& find(Handle handle, const char* what) const {
    auto control = controls_.find(handle);
    if (control == controls_.end()) {
      throw std::invalid_argument(std::string("display: no ") + what + " " + std::to_string(handle));
    }
    return control->second;
  }

  // The control's name, or its id when it has none.
  QString logName(Handle handle) const {
    const Control& control = find(handle, "control");
    const QString name = control.widget->objectName();
    return name.isEmpty() ? QStringLiteral("#%1").arg(control.id) : name;
  }

  QListWidget& list(Handle handle) { return const_cast<QListWidget&>(std::as_const(*this).list(handle)); }
  const QListWidget& list(Handle handle) const {
    const Control& control = find(handle, "list box");
    if (control.kind != ControlKind::ListBox) {
      throw std::invalid_argument("display: control " + std::to_string(handle) + " is not a list box");
    }
    return *static_cast<QListWidget*>(control.widget);
  }

  // A box stays above the window it speaks for: the open modal box, the active window or the main one.
  QWidget* boxOwner() const {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      return modal;
    }
    if (QWidget* active = QApplication::activeWindow()) {
      return active;
    }
    auto running = windows_.find(running_);
    return running == windows_.end() ? nullptr : running->second.get();
  }

  void click(Handle button) noexcept {
    dispatcher_.call([this, button] {
      auto control = controls_.find(button);
      if (control != controls_.end()) {
        RunCopy(control->second.onClick);
      }
    });
    // A handler that ran out of memory has usually released it again by now (or will, on the next).
    reserve_.Replenish();
  }

  void chainTabOrder(Handle window) {
    std::vector<std::pair<const Handle, Control>*> chain;
    for (auto& entry : controls_) {
      if (entry.second.window == window) {
        chain.push_back(&entry);
      }
    }
    // Equal tab orders keep the order of creation, which is the order of the handles.
    std::stable_sort(chain.begin(), chain.end(),
                     [](const auto* a, const auto* b) { return a->second.tabOrder < b->second.tabOrder; });
    for (std::size_t i = 1; i < chain.size(); ++i) {
      QWidget::setTabOrder(chain[i - 1]->second.widget, chain[i]->second.widget);
    }
  }

  // Deleting a widget while Qt is delivering one of its events is undefined; from inside a callback
  // the deletion waits for the event loop.
  void retire(QWidget* widget) {
    widget->hide();
    if (dispatcher_.dispatching()) {
      doomed_.emplace_back(widget);
      widget->deleteLater();
    } else {
      delete widget;
    }
  }

  // Enough for a message box with its fonts and pixmaps.
  detail::MemoryReserve reserve_{8 * 1024 * 1024};
  Dispatcher dispatcher_;
  // Qt keeps a reference to the argument count for the application's lifetime.
  int argc_ = 1;
  char* argv_[2] = {program_invocation_short_name, nullptr};
  std::unique_ptr<GuardedApplication> app_;
  std::map<Handle, std::unique_ptr<WindowWidget>> windows_;
  std::map<Handle, Control> controls_;
  std::vector<QPointer<QWidget>> doomed_;
  Handle nextHandle_ = 1;
  Handle running_ = kNoHandle;
  bool quitRequested_ = false;
};

}  // namespace

std::unique_ptr<Display> makeQtDisplay() {
  return std::make_unique<QtDisplay>();
}

}  // namespace display
