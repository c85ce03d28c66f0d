// The application: one static object of a class derived from Application, which the framework's main
// routine starts. The display it runs on is connected for the time of the run.
//
// How an exception that leaves a handler is reported (ReportException): SilentAbort shows nothing;
// OutOfMemory (and std::bad_alloc) shows an error box with the constant text "Out of memory.", which
// needs no memory; any other std::exception an error box with its what(); anything else an error box
// with a constant text. Each box is titled with the application's name. Without a display the text
// goes to standard error. The program goes on either way.
#pragma once

#include <exception>
#include <memory>

#include "display/display.h"
#include "framework/message_map.h"
#include "framework/string.h"
#include "system/types.h"

namespace framework {

class Window;

// The command id of the standard help command.
constexpr UINT ID_HELP = 0xE146;

class Application : public CommandTarget {
 public:
  // Becomes the application; there is at most one at a time.
  Application();
  ~Application() override;

  // The start-up, called by the main routine once the display is connected. Returning false ends the
  // program without a message loop; returning true runs the main window's message loop, if there is a
  // main window. The framework's own start-up does nothing and returns true.
  virtual bool InitInstance();

  void SetMainWindow(Window* window) noexcept { mainWindow_ = window; }
  Window* GetMainWindow() const noexcept { return mainWindow_; }

  // The icon resource `id` of the program; none when there is no such icon.
  HICON LoadIcon(int id) const noexcept;

  // The program's name; the title of the application's message boxes.
  const String& Name() const noexcept { return name_; }

  // Connects the display the application runs on (and the system's window calls to it); Disconnect
  // lets go of it.
  void Connect(std::unique_ptr<display::Display> display);
  std::unique_ptr<display::Display> Disconnect() noexcept;
  bool Connected() const noexcept { return display_ != nullptr; }
  // The connected display; raises std::logic_error when there is none.
  display::Display& Display() const;

  // Reports an exception that left a handler, as the header says. Never throws.
  void ReportException(std::exception_ptr error) noexcept;
  // Shows `text` in a message box of the application; no display: standard error.
  void ShowText(std::string_view text, display::MessageKind kind);

  // The framework's help handler, for ID_HELP. The program has no help files, so there is nothing it
  // could open; it tells the user so.
  void OnHelp();

  static const MessageMap* ClassMessageMap() noexcept;

 protected:
  const MessageMap* GetMessageMap() const override;

 private:
  std::unique_ptr<display::Display> display_;
  Window* mainWindow_ = nullptr;
  String name_;
};

// The application, or none.
Application* GetApplication() noexcept;

// Reports the exception being handled through the application (standard error when there is none).
// For the framework's dispatch, inside a catch block. Never throws.
void ReportCaught() noexcept;

// Enables the hosting of embedded controls, with the default manager. The framework's dialogs hold only
// the display's own controls, so enabling changes nothing that can be seen.
void EnableControlContainer() noexcept;

// The framework's main routine: connects the display, calls the application's InitInstance, runs the
// message loop when it returned true, disconnects. Returns 0, or 1 when there is no application or no
// display, or the start-up raised; a display that failed gives its status.
int ApplicationMain(std::unique_ptr<display::Display> display);

}  // namespace framework
