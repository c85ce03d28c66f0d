#include "system/icons.h"

#include <exception>

#include "system/display_connection.h"
#include "system/resources.h"

HICON LoadIconA(HINSTANCE instance, LPCSTR name) noexcept {
  const auto number = reinterpret_cast<std::uintptr_t>(name);
  // Only numbered resources exist; a number fits in 16 bits, a name is a pointer beyond them.
  if (instance == nullptr || instance != GetModuleHandleA(nullptr) || number > 0xFFFF) {
    return nullptr;
  }
  system_calls::IconResource* const resource = system_calls::FindIconResource(static_cast<int>(number));
  return resource == nullptr ? nullptr : resource->icon();
}

BOOL DrawIcon(HDC context, int x, int y, HICON icon) noexcept {
  if (context == nullptr || context->painter == nullptr || icon == nullptr) {
    return 0;
  }
  try {
    context->painter->drawIcon(x, y);
  } catch (const std::exception&) {
    return 0;
  }
  return 1;
}
