// Formatting into texts.
#pragma once

#include <initializer_list>

#include "components/text.h"

// Copies `format`, replacing each "%s" with the next argument. "%-Ns" pads the argument with blanks on
// the right to N characters, "%Ns" on the left; neither ever cuts it. "%%" is one "%". Anything else
// after "%", or too few arguments, raises EConvertError.
String Format(const String& format, std::initializer_list<String> args);

// Formats by the standard printf rules, sizing the text first.
String Sprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
