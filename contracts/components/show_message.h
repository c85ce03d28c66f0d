#pragma once

#include "components/text.h"

// A modal box with `text` (tabs laid out as tab stops) and one OK button, titled with the
// application's title; returns when it is closed.
void ShowMessage(const String& text);
