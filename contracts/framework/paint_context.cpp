/*
 * Takes its painter from the window's painter_, which DeliverPaint sets, or null.
 */
#include "framework/paint_context.h"

#include "framework/window.h"

namespace framework {

PaintContext::PaintContext(Window* window) noexcept
    : context_{window == nullptr ? nullptr : window->painter_} {}

}  // namespace framework
