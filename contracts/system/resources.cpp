#include "system/resources.h"

namespace {

// Constant-initialised, so that registrations from any module's start-up find them ready.
system_calls::IconResource* icons = nullptr;
const system_calls::DialogResource* dialogs = nullptr;

}  // namespace

// The program is the one module that has resources.
struct HINSTANCE__ {};

namespace {

HINSTANCE__ program;

}  // namespace

HINSTANCE GetModuleHandleA(LPCSTR moduleName) noexcept {
  return moduleName == nullptr ? &program : nullptr;
}

namespace system_calls {

IconResource::IconResource(int id, std::span<const std::uint8_t> imageFile) noexcept
    : id_(id), icon_{imageFile}, next_(icons) {
  icons = this;
}

DialogResource::DialogResource(int id, const DialogTemplate& dialog) noexcept
    : id_(id), dialog_(dialog), next_(dialogs) {
  dialogs = this;
}

IconResource* FindIconResource(int id) noexcept {
  for (IconResource* icon = icons; icon != nullptr; icon = icon->next()) {
    if (icon->id() == id) {
      return icon;
    }
  }
  return nullptr;
}

const DialogTemplate* FindDialogTemplate(int id) noexcept {
  for (const DialogResource* dialog = dialogs; dialog != nullptr; dialog = dialog->next()) {
    if (dialog->id() == id) {
      return &dialog->dialog();
    }
  }
  return nullptr;
}

}  // namespace system_calls
