// A display without a screen. It keeps windows, controls and list-box lines in memory and is driven by
// a line protocol: one command per line on its input, one JSON object per line on its output.
//
// Commands (words separated by blanks; CONTROL is a component name such as bCreateTree, or a decimal
// control id):
//   controls        {"reply":"controls","ok":true,"controls":[{"name","class","kind","id","caption",
//                   "left","top","width","height","tabOrder"}, ...]}; kind is "window", "button" or
//                   "listbox"; a window's rectangle is its outer frame on the screen, a control's is in
//                   its window's client area.
//   press CONTROL   runs the button's click handler, then {"reply":"press","ok":true,"control":NAME}.
//   read CONTROL    {"reply":"read","ok":true,"control":NAME,"lines":[...]}: the list box's lines.
//   dismiss         closes the open message box: {"reply":"dismiss","ok":true}.
//   close           {"reply":"close","ok":true}; the main window closes and the message loop ends.
//                   While a handler runs (a message box is open), the loop ends when it returns.
//   end of input    as close; an open message box is dismissed first.
//
// Events, written when they happen:
//   {"event":"ready","window":NAME,"caption":TEXT}           the message loop has started
//   {"event":"message","kind":"information"|"error","title":TEXT,"text":TEXT}
//       a modal message box is open. Until it is dismissed, the program waits; `controls`, `read`,
//       `dismiss` and `close` are taken, `press` is refused.
//
// Failures: {"ok":false,"command":LINE,"error":TEXT} for an empty, unknown or malformed command, an
// unknown control, a press of something that is not a button, a `dismiss` with no box open; the
// program goes on.
//
// Texts are 8-bit; each byte is written as the code point of the same value (Latin-1) in UTF-8 JSON.
#pragma once

#include <iosfwd>
#include <memory>

#include "display/display.h"

namespace display {

// A headless display reading commands from `in` and writing replies and events to `out`.
std::unique_ptr<Display> makeHeadlessDisplay(std::istream& in, std::ostream& out);

}  // namespace display
