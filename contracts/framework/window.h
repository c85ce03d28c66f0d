// A window of the display as the framework sees it: a command target with a window handle. Messages reach
// it through WindowProc, which routes them through its message maps; WM_COMMAND that its maps do not
// take goes on to the application's.
#pragma once

#include "display/display.h"
#include "framework/message_map.h"
#include "system/types.h"

namespace framework {

class Window : public CommandTarget {
 public:
  Window() noexcept = default;
  // A window that is the application's main window stops being it.
  ~Window() override;

  HWND GetSafeHwnd() const noexcept { return hwnd_; }
  // Makes this object stand for `window` (none: for no window).
  void Attach(HWND window) noexcept { hwnd_ = window; }

  // Routes the message at once through WindowProc and returns its result; what a handler raises goes on
  // to the caller.
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

 protected:
  // WM_COMMAND: the command goes to OnCmdMsg, then to the application's; other messages go to their
  // handler in the maps, else to DefWindowProc.
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // The framework's default handling: WM_PAINT begins and ends painting, drawing nothing of its own;
  // WM_CLOSE calls OnClose. Every other message gives 0.
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // Leaves painting to the default handling.
  void OnPaint();
  virtual void OnClose() {}

  // Runs a message that comes from the display. This is the handler boundary: nothing raised in it
  // leaves; the application reports it (Application::ReportException).
  void Deliver(UINT message, WPARAM wParam, LPARAM lParam) noexcept;
  // Delivers WM_PAINT while the display paints the window on `painter`.
  void DeliverPaint(display::Painter& painter) noexcept;

 private:
  friend class PaintContext;

  HWND hwnd_ = nullptr;
  // What the window is being painted on, while WM_PAINT is delivered.
  display::Painter* painter_ = nullptr;
};

}  // namespace framework
