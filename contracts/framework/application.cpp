/*
 * Ties one program object to the display it runs on and gives exceptions a single place to end up.
 * ApplicationMain connects the display, calls InitInstance, runs the main window's loop and
 * disconnects. Connect takes ownership of the display, hands the system's window calls a plain
 * pointer to it, and routes exceptions the display reports to ReportException. Code without a
 * reference to the application reaches it through GetApplication, which reads the pointer that the
 * constructor sets and the destructor clears.
 */
#include "framework/application.h"

#include <cassert>
#include <cerrno>
#include <iostream>
#include <new>
#include <stdexcept>
#include <utility>

#include "framework/exceptions.h"
#include "framework/window.h"
#include "system/display_connection.h"
#include "system/resources.h"

namespace framework {

namespace {

Application* current = nullptr;

// Constants, so that reporting needs no memory.
constexpr std::string_view kOutOfMemoryText = "Out of memory.";
constexpr std::string_view kUnknownText = "An exception of unknown type was raised.";
constexpr std::string_view kNoHelpText = "No help is available.";

// The framework's own map routes nothing: an application routes ID_HELP in its own map when it has help.
const MessageMap kApplicationMap{CommandTarget::ClassMessageMap(), {}};

}  // namespace

Application::Application() : name_(program_invocation_short_name) {
  assert(current == nullptr && "one application at a time");
  current = this;
}

// The pointer Disconnect returns is dropped here, which destroys a display still connected. This
// happens before `current` is cleared, so GetApplication still answers while the display goes.
Application::~Application() {
  Disconnect();
  if (current == this) {
    current = nullptr;
  }
}

bool Application::InitInstance() {
  return true;
}

HICON Application::LoadIcon(int id) const noexcept {
  return LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id));
}

void Application::Connect(std::unique_ptr<display::Display> display) {
  if (display == nullptr) {
    throw std::invalid_argument("the application needs a display");
  }
  if (display_ != nullptr) {
    throw std::logic_error("the application has a display already");
  }
  // The handler captures `this`, so the display must not report exceptions after the application
  // is gone. Both checks come first, so a refused display leaves the present connection unchanged.
  display->setUnhandledExceptionHandler([this](std::exception_ptr error) { ReportException(error); });
  display_ = std::move(display);
  system_calls::AttachDisplay(display_.get());
}

// The system's window calls are detached before ownership leaves, so they never keep a pointer to
// a display the caller may destroy. A second call returns null and changes nothing.
std::unique_ptr<display::Display> Application::Disconnect() noexcept {
  if (display_ != nullptr) {
    system_calls::AttachDisplay(nullptr);
  }
  return std::move(display_);
}

display::Display& Application::Display() const {
  if (display_ == nullptr) {
    throw std::logic_error("the application has no display");
  }
  return *display_;
}

void Application::ShowText(std::string_view text, display::MessageKind kind) {
  if (display_ == nullptr) {
    std::cerr << name_.View() << ": " << text << '\n';
    return;
  }
  display_->showMessageBox(name_.View(), text, kind);
}

void Application::ReportException(std::exception_ptr error) noexcept {
  try {
    try {
      // Rethrowing lets the catch clauses sort the exception by type. The specific ones must
      // precede std::exception, their base, or SilentAbort would show a box. The outer try catches
      // what ShowText raises inside these clauses, which would otherwise end the program through
      // noexcept.
      std::rethrow_exception(error);
    } catch (const SilentAbort&) {
    } catch (const OutOfMemory&) {
      ShowText(kOutOfMemoryText, display::MessageKind::Error);
    } catch (const std::bad_alloc&) {
      ShowText(kOutOfMemoryText, display::MessageKind::Error);
    } catch (const std::exception& e) {
      ShowText(e.what(), display::MessageKind::Error);
    } catch (...) {
      ShowText(kUnknownText, display::MessageKind::Error);
    }
  } catch (...) {
    // Showing the report failed too: standard error is what is left.
    std::cerr << name_.View() << ": an exception could not be reported\n";
  }
}

void Application::OnHelp() {
  ShowText(kNoHelpText, display::MessageKind::Information);
}

const MessageMap* Application::ClassMessageMap() noexcept {
  return &kApplicationMap;
}

const MessageMap* Application::GetMessageMap() const {
  return &kApplicationMap;
}

Application* GetApplication() noexcept {
  return current;
}

void ReportCaught() noexcept {
  if (current != nullptr) {
    // Needs an exception in flight: outside a catch block current_exception gives null, which must
    // not be rethrown.
    current->ReportException(std::current_exception());
    return;
  }
  std::cerr << "an exception left a handler with no application to report it\n";
}

void EnableControlContainer() noexcept {}

int ApplicationMain(std::unique_ptr<display::Display> display) {
  Application* const application = GetApplication();
  if (application == nullptr || display == nullptr) {
    return 1;
  }
  try {
    application->Connect(std::move(display));
  } catch (...) {
    ReportCaught();
    return 1;
  }
  int status = 0;
  try {
    // When InitInstance returns false or sets no main window, the loop is skipped and status stays
    // 0.
    if (application->InitInstance() && application->GetMainWindow() != nullptr) {
      status = application->Display().run(
          system_calls::DisplayHandle(application->GetMainWindow()->GetSafeHwnd()));
    }
  } catch (...) {
    ReportCaught();
    status = 1;
  }
  application->Disconnect();
  return status;
}

}  // namespace framework
