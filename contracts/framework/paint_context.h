// Painting a window: made while the window handles WM_PAINT, it begins painting and yields the device
// context to draw on; painting ends when it goes. Made at any other time, its device context draws
// nothing.
#pragma once

#include "system/display_connection.h"
#include "system/types.h"

namespace framework {

class Window;

class PaintContext {
 public:
  explicit PaintContext(Window* window) noexcept;
  ~PaintContext() = default;
  PaintContext(const PaintContext&) = delete;
  PaintContext& operator=(const PaintContext&) = delete;

  HDC GetSafeHdc() noexcept { return &context_; }

 private:
  HDC__ context_;
};

}  // namespace framework
