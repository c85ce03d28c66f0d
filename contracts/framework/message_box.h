// The application's message box.
#pragma once

#include "framework/string.h"
#include "system/types.h"

namespace framework {

constexpr UINT MB_OK = 0;

// A modal box with `text` (tabs laid out as tab stops) and an OK button, titled with the application's
// name; returns IDOK when it is dismissed. MB_OK is the one type, and help contexts are not used (0).
// Without a display the text goes to standard error.
int ApplicationMessageBox(const String& text, UINT type = MB_OK, UINT helpContext = 0);

}  // namespace framework
