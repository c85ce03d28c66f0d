// The program's own resources, carried inside it: each is a static object of the program that registers
// itself while the program starts, and is found by its number.
#pragma once

#include <cstdint>
#include <span>

#include "system/dialog_template.h"
#include "system/icons.h"
#include "system/types.h"

// The program's instance, for `moduleName` none; none for any other module.
HINSTANCE GetModuleHandleA(LPCSTR moduleName) noexcept;

namespace system_calls {

// An icon resource: an icon file. Lives as long as the program; registers at construction.
class IconResource {
 public:
  IconResource(int id, std::span<const std::uint8_t> imageFile) noexcept;
  IconResource(const IconResource&) = delete;
  IconResource& operator=(const IconResource&) = delete;

  int id() const noexcept { return id_; }
  HICON icon() noexcept { return &icon_; }
  IconResource* next() const noexcept { return next_; }

 private:
  int id_;
  HICON__ icon_;
  IconResource* next_;
};

// A dialog-template resource. Lives as long as the program; registers at construction.
class DialogResource {
 public:
  DialogResource(int id, const DialogTemplate& dialog) noexcept;
  DialogResource(const DialogResource&) = delete;
  DialogResource& operator=(const DialogResource&) = delete;

  int id() const noexcept { return id_; }
  const DialogTemplate& dialog() const noexcept { return dialog_; }
  const DialogResource* next() const noexcept { return next_; }

 private:
  int id_;
  const DialogTemplate& dialog_;
  const DialogResource* next_;
};

// The resource with that number, or none. When two share a number, the one registered last.
IconResource* FindIconResource(int id) noexcept;
const DialogTemplate* FindDialogTemplate(int id) noexcept;

}  // namespace system_calls
