#include "components/application.h"

#include <cassert>
#include <cerrno>
#include <iostream>
#include <new>
#include <utility>

#include "components/exceptions.h"

namespace {

// The text that stands for an exception that is not a std::exception, as shown.
const String kUnknownExceptionShown("An exception of unknown type was raised.");

TApplication application;

// Shown whenever memory runs out, even while making another message's text: made before main, so that
// showing it needs no memory.
const String kOutOfMemoryShown("Out of memory.");

// The message as shown: a full stop is added when the last character sorts after one.
String WithFullStop(const String& message) {
  if (message.IsEmpty() || static_cast<unsigned char>(message[message.Length() - 1]) <= '.') {
    return message;
  }
  return message + ".";
}

}  // namespace

TApplication* const Application = &application;
int ExitCode = 0;

TApplication::TApplication() : TComponent(nullptr), Title(program_invocation_short_name) {}

TApplication::~TApplication() {
  // The forms go while the display they stand on is still there.
  DestroyComponents();
}

void TApplication::Initialize() {
  Initialize(display::connect());
}

void TApplication::Initialize(std::unique_ptr<display::Display> display) {
  if (display_ != nullptr) {
    throw Exception("The application is initialized already");
  }
  if (display == nullptr) {
    throw Exception("The application needs a display");
  }
  display->setUnhandledExceptionHandler([this](std::exception_ptr error) {
    try {
      ShowError(error);
    } catch (...) {
      std::cerr << Title.View() << ": an exception could not be shown\n";
    }
  });
  display_ = std::move(display);
}

bool TApplication::LoadForm(TForm& form) {
  try {
    form.Load();
  } catch (...) {
    // A form that could not be loaded never stood whole, so its OnDestroy does not run.
    Free(&form);
    startFailed_ = true;
    ExitCode = 1;
    HandleException(this);
    return false;
  }
  if (mainForm_ == nullptr) {
    mainForm_ = &form;
  }
  return true;
}

void TApplication::Run() {
  if (!startFailed_ && mainForm_ != nullptr && display_ != nullptr) {
    const int status = display_->run(mainForm_->Handle());
    if (status != 0 && ExitCode == 0) {
      ExitCode = status;
    }
  }
  DestroyComponents();
  mainForm_ = nullptr;
  startFailed_ = false;
  display_.reset();
}

void TApplication::ShowException(const std::exception& error) {
  if (dynamic_cast<const EOutOfMemory*>(&error) != nullptr ||
      dynamic_cast<const std::bad_alloc*>(&error) != nullptr) {
    ShowErrorText(kOutOfMemoryShown);
    return;
  }
  String text;
  try {
    const auto* exception = dynamic_cast<const Exception*>(&error);
    text = WithFullStop(exception != nullptr ? exception->Message() : String(error.what()));
  } catch (const std::bad_alloc&) {
    // No memory for this message's text: what is wrong now is the lack of memory.
    text = kOutOfMemoryShown;
  } catch (const EOutOfMemory&) {
    text = kOutOfMemoryShown;
  }
  ShowErrorText(text);
}

void TApplication::HandleException(TObject*) noexcept {
  try {
    ShowError(std::current_exception());
  } catch (...) {
    std::cerr << Title.View() << ": an exception could not be shown\n";
  }
}

void TApplication::ShowError(std::exception_ptr error) {
  assert(error != nullptr && "HandleException runs inside a handler of the exception");
  if (error == nullptr) {
    return;
  }
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& exception) {
    ShowException(exception);
  } catch (...) {
    ShowErrorText(kUnknownExceptionShown);
  }
}

void TApplication::ShowErrorText(const String& text) {
  if (display_ == nullptr) {
    std::cerr << Title.View() << ": " << text.View() << '\n';
    return;
  }
  display_->showMessageBox(Title.View(), text.View(), display::MessageKind::Error);
}

display::Display& TApplication::Display() {
  if (display_ == nullptr) {
    throw Exception("The application is not initialized");
  }
  return *display_;
}
