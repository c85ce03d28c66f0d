// Reaching the widgets of the Qt display from a test, to act as the user would.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>

namespace display::testing {

// The tests run on Qt's offscreen platform unless the environment names another; set before main, so
// before any display makes its application, and also when a test program is started by hand.
inline const bool kOffscreenByDefault = setenv("QT_QPA_PLATFORM", "offscreen", 0) == 0;

// Long enough for any step of these tests, well above the wait for a window to be exposed.
inline constexpr std::chrono::milliseconds kWaitLimit{10'000};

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

// Fails the test and unblocks what waits: closes every window, modal boxes first, which ends their loops
// and the display's run.
inline void giveUp(const std::string& failure) {
  ADD_FAILURE() << failure;
  QApplication::closeAllWindows();
}

// Guards a wait on the event loop (a window's run, a modal box): while it lives, a wait that goes on past
// `limit` gives up, naming what it waited for. Should closing the windows not end the wait, it tells
// every event loop to end at the next `limit`; that is the last resort, as afterwards a modal box shown
// outside the display's run returns at once.
class Watchdog {
 public:
  explicit Watchdog(std::string awaited, std::chrono::milliseconds limit = kWaitLimit)
      : awaited_(std::move(awaited)), limit_(limit) {
    QObject::connect(&timer_, &QTimer::timeout, [this] { bark(); });
    timer_.start(limit_);
  }

  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

 private:
  void bark() {
    if (!barked_) {
      barked_ = true;
      giveUp("gave up after " + std::to_string(limit_.count()) + " ms waiting for " + awaited_);
      return;
    }
    giveUp("closing the windows did not end the wait for " + awaited_);
    QCoreApplication::exit(1);
  }

  std::string awaited_;
  std::chrono::milliseconds limit_;
  bool barked_ = false;
  QTimer timer_;
};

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

// Runs `step` once the window named `name` is on the screen, as a user acts only on what they see; a
// window that is missing or never shown fails the test and ends the loop instead.
inline void whenShown(const std::string& name, std::function<void()> step) {
  whenRunning([name, step = std::move(step)] {
    QWidget* window = findWidget(name);
    if (window == nullptr) {
      giveUp("no window named " + name + " to wait for");
    } else if (!QTest::qWaitForWindowExposed(window)) {
      giveUp("the window " + name + " was not shown");
    } else {
      step();
    }
  });
}

}  // namespace display::testing
