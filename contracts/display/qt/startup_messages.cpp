#include "display/qt/startup_messages.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "display/qt/desktop_program.h"

namespace display::detail {
namespace {

// The one StartupMessages that takes the messages; Qt's handler is a plain function.
StartupMessages* active = nullptr;

// Whether the program asked for Qt's X platform, the one that opens the display named by DISPLAY: by
// naming it, or by naming none (it is this build's default).
bool OnX() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  return platform == nullptr || *platform == '\0' || std::string_view(platform) == "xcb";
}

}  // namespace

StartupMessages::StartupMessages() : previous_(qInstallMessageHandler(&StartupMessages::Take)) {
  active = this;
}

StartupMessages::~StartupMessages() {
  qInstallMessageHandler(previous_);
  active = nullptr;
  PassOn();
}

void StartupMessages::Take(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtFatalMsg) {
    active->Fail(type, context, text);
  }
  // Nothing may be thrown through Qt's frames; a message that finds no room is lost.
  try {
    active->held_.push_back({type, context.file, context.line, context.function, context.category, text});
  } catch (...) {
  }
}

// Qt aborts once the handler of a fatal message returns, so the program ends here, with one line.
void StartupMessages::Fail(QtMsgType, const QMessageLogContext&, const QString& text) {
  const std::string program = ProgramName();
  if (OnX()) {
    const char* name = std::getenv("DISPLAY");
    const bool unset = name == nullptr || *name == '\0';
    const std::string display = unset ? std::string() : Printable(name);
    std::fprintf(stderr, "%s: cannot open the display %s%s%s: set DISPLAY to a running X display; %s\n",
                 program.c_str(), unset ? "(DISPLAY is not set)" : "\"", display.c_str(), unset ? "" : "\"",
                 WithoutDisplay().c_str());
  } else {
    // Another platform: named by the program's environment, and the platforms this Qt has, from its message.
    const std::string platform = Printable(std::getenv("QT_QPA_PLATFORM"));
    const std::string fatal = text.toStdString();
    const std::string_view kAvailable = "Available platform plugins are: ";
    std::string available;
    if (const auto at = fatal.find(kAvailable); at != std::string::npos) {
      available = fatal.substr(at + kAvailable.size());
      available = available.substr(0, available.find_first_of(".\n"));
    }
    bool missing = false;
    for (const Held& message : held_) {
      missing = missing || message.text.contains(QStringLiteral("Could not find the Qt platform plugin"));
    }
    std::fprintf(stderr, "%s: the Qt platform \"%s\" named by QT_QPA_PLATFORM %s%s%s; %s\n", program.c_str(),
                 platform.c_str(), missing ? "is not one this Qt has" : "could not start",
                 available.empty() ? "" : " (it has: ",
                 available.empty() ? "" : (Printable(available) + ")").c_str(), WithoutDisplay().c_str());
  }
  std::fflush(stderr);
  std::_Exit(1);
}

void StartupMessages::PassOn() {
  for (const Held& message : held_) {
    previous_(message.type,
              QMessageLogContext(message.file, message.line, message.function, message.category),
              message.text);
  }
  held_.clear();
}

}  // namespace display::detail
