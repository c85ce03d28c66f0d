/*
 * Shows a text as an information box through the application, or writes it to standard error when
 * no application exists; either way the caller gets IDOK.
 */
#include "framework/message_box.h"

#include <cassert>
#include <iostream>

#include "framework/application.h"
#include "system/messages.h"

namespace framework {

int ApplicationMessageBox(const String& text, UINT type, UINT helpContext) {
  assert(type == MB_OK && helpContext == 0);
  (void)type;
  (void)helpContext;
  Application* const application = GetApplication();
  if (application == nullptr) {
    std::cerr << text.View() << '\n';
  } else {
    application->ShowText(text.View(), display::MessageKind::Information);
  }
  return IDOK;
}

}  // namespace framework
