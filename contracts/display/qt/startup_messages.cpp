#include "display/qt/startup_messages.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string_view>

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

// Qt aborts once the handler of a fatal message returns, so the program ends here.
void StartupMessages::Fail(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (OnX()) {
    const char* name = std::getenv("DISPLAY");
    std::fprintf(stderr, "%s: cannot open the display %s: set DISPLAY, or use the headless twin\n",
                 program_invocation_short_name,
                 name == nullptr || *name == '\0' ? "(DISPLAY is not set)" : name);
  } else {
    // Another platform: its own explanation.
    PassOn();
    previous_(type, context, text);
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
