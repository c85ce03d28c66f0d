#include "framework/window.h"

#include "framework/application.h"
#include "framework/heap.h"
#include "framework/paint_context.h"

namespace framework {

Window::~Window() {
  Application* const application = GetApplication();
  // Clears the application's pointer so that it does not outlive the window.
  if (application != nullptr && application->GetMainWindow() == this) {
    application->SetMainWindow(nullptr);
  }
}

LRESULT Window::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return WindowProc(message, wParam, lParam);
}

LRESULT Window::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) {
    // With wParam 0x00000001 the id is 1 and the code is 0, which is BN_CLICKED.
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    if (!OnCmdMsg(id, code)) {
      Application* const application = GetApplication();
      if (application != nullptr) {
        application->OnCmdMsg(id, code);
      }
    }
    return 0;
  }
  const MessageMapEntry* const entry = FindEntry(message, 0, 0);
  if (entry == nullptr) {
    return DefWindowProc(message, wParam, lParam);
  }
  // Only an icon handler's return value becomes the message's result; after a plain handler it is
  // 0.
  if (entry->iconHandler != nullptr) {
    return reinterpret_cast<LRESULT>((this->*entry->iconHandler)());
  }
  (this->*entry->handler)();
  return 0;
}

LRESULT Window::DefWindowProc(UINT message, WPARAM, LPARAM) {
  if (message == WM_PAINT) {
    const PaintContext context(this);
  } else if (message == WM_CLOSE) {
    OnClose();
  }
  return 0;
}

void Window::OnPaint() {
  DefWindowProc(WM_PAINT, 0, 0);
}

void Window::Deliver(UINT message, WPARAM wParam, LPARAM lParam) noexcept {
  try {
    WindowProc(message, wParam, lParam);
  } catch (...) {
    ReportCaught();
  }
  // Back to the message loop: the memory of what the handler released goes back to the system.
  heap::ReturnSpareChunks();
}

void Window::DeliverPaint(display::Painter& painter) noexcept {
  painter_ = &painter;
  // Deliver lets no exception out, so the painter is cleared again however the handler ends.
  Deliver(WM_PAINT, 0, 0);
  painter_ = nullptr;
}

}  // namespace framework
