// The toolkit's messages while the application is made. When it finds no display to open, Qt writes
// warnings about its platform plugins and aborts. While a StartupMessages lives, those messages are
// held back: a fatal one ends the program with status 1, saying in one line what is missing (for the X
// platform the display named by DISPLAY, for another the platform QT_QPA_PLATFORM names) and how to run
// the edition without a display; otherwise they are passed on, as they came, when it goes.
#pragma once

#include <QString>
#include <QtGlobal>
#include <vector>

namespace display::detail {

class StartupMessages {
 public:
  StartupMessages();
  ~StartupMessages();
  StartupMessages(const StartupMessages&) = delete;
  StartupMessages& operator=(const StartupMessages&) = delete;

 private:
  struct Held {
    QtMsgType type;
    const char* file;
    int line;
    const char* function;
    const char* category;
    QString text;
  };

  static void Take(QtMsgType type, const QMessageLogContext& context, const QString& text);
  [[noreturn]] void Fail(QtMsgType type, const QMessageLogContext& context, const QString& text);
  void PassOn();

  QtMessageHandler previous_;
  std::vector<Held> held_;
};

}  // namespace display::detail
