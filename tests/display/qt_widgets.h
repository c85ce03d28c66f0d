// Reaching the widgets of the Qt display from a test, to act as the user would.
#pragma once

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>

namespace display::testing {

// The tests run on Qt's offscreen platform unless the environment names another; set before main, so
// before any display makes its application, and also when a test program is started by hand.
inline const bool kOffscreenByDefault = setenv("QT_QPA_PLATFORM", "offscreen", 0) == 0;

// The widget of the given class whose component name is `name`, or nullptr.
template <class W = QWidget>
W* findWidget(const std::string& name) {
  for (QWidget* widget : QApplication::allWidgets()) {
    if (widget->objectName() == QString::fromStdString(name)) {
      if (auto* found = dynamic_cast<W*>(widget)) {
        return found;
      }
    }
  }
  return nullptr;
}

// Clicks the button named `name` with the mouse; false when there is none.
inline bool clickButton(const std::string& name) {
  auto* button = findWidget<QPushButton>(name);
  if (button == nullptr) {
    return false;
  }
  QTest::mouseClick(button, Qt::LeftButton);
  return true;
}

// Runs `step` once the event loop (or a modal box's loop) has started.
inline void whenRunning(std::function<void()> step) {
  QTimer::singleShot(0, std::move(step));
}

// Runs `step` once the window named `name` is on the screen, as a user acts only on what they see.
inline void whenShown(const std::string& name, std::function<void()> step) {
  whenRunning([name, step = std::move(step)] {
    QWidget* window = findWidget(name);
    if (window != nullptr && QTest::qWaitForWindowExposed(window)) {
      step();
    }
  });
}

}  // namespace display::testing
