// A display without a screen. It keeps windows, controls and list-box lines in memory and is driven by
// a line protocol: one command per line on its input, one JSON object per line on its output, each
// line flushed as soon as it is written.
//
// Commands (words separated by blanks or tabs; a trailing carriage return is dropped; CONTROL is a
// component name such as bCreateTree, or a decimal control id). Replies and failures quote the words of
// the command they answer, also when a message box took other commands before the answer:
//   controls        {"reply":"controls","ok":true,"controls":[{"name","class","kind","id","caption",
//                   "left","top","width","height","tabOrder"}, ...]}; kind is "window", "button" or
//                   "listbox"; windows in the order they were made, each followed by its controls in
//                   the order they were made; a window's id and tabOrder are 0; a window's rectangle is
//                   its outer frame on the screen, a control's is in its window's client area.
//   press CONTROL   runs the button's click handler, then {"reply":"press","ok":true,"control":NAME}
//                   (NAME: the component name, or the word CONTROL for a control without one).
//                   Whatever the handler shows (message boxes, their replies) comes before this reply.
//   read CONTROL    {"reply":"read","ok":true,"control":NAME,"lines":[...]}: the list box's lines.
//   key KEY         KEY is escape or enter: runs the dialog-key handler of the window whose loop runs,
//                   then {"reply":"key","ok":true}; as for press, what the handler shows comes first.
//   dismiss         closes the open message box: {"reply":"dismiss","ok":true}.
//   close           {"reply":"close","ok":true}; the main window closes and the message loop ends.
//                   While a handler runs (a message box is open), the box closes at once and the loop
//                   ends when the handler returns.
//   end of input    as close, without a reply; an open message box is dismissed first.
// Once the loop is ending (close taken, or end of input), a message box that the program still shows
// is reported and closes at once, so nothing ever waits for input that cannot come.
//
// Events, written when they happen:
//   {"event":"ready","window":NAME,"caption":TEXT}           the message loop has started
//   {"event":"message","kind":"information"|"error","title":TEXT,"text":TEXT}
//       a modal message box is open. Until it is dismissed, the program waits; `controls`, `read`,
//       `dismiss` and `close` are taken, `press` is refused.
//   {"event":"trace","readings":[{"ns","doneNs","cpuNs","faults","switches"}, ...],"lost":N}
//       just before a message box that a press shows, when the press's handler read a clock since it
//       began (or since its last box): each reading of the trace of foundation/clock_trace.h, in the
//       order made. "lost" (the readings beyond the trace's capacity) is there only when not 0.
//
// Failures: {"ok":false,"command":LINE,"error":TEXT} for an empty, unknown or malformed command (a
// missing or extra word), an unknown control, a press of something that is not a button, a read of
// something that is not a list box, a key other than escape or enter, a press or key while a message
// box is open, a `dismiss` with no box open, a line longer than 65536 bytes (not counting the carriage
// return of a CR LF end; LINE is then its first 65536 bytes), and a command that ran out of memory
// ("out of memory"); the program goes on.
//
// A line that cannot be written (the output is full, or its reader gone) ends the loop as the end of
// input does, and goes to the callback given when the display is made; the headless programs then end
// with status 1 and the cause on standard error.
//
// Reading commands and writing lines need no memory beyond what the display takes when it is made, so
// that a program whose tree has used up all memory still reports it and answers.
//
// Texts are 8-bit; each byte is written as the code point of the same value (Latin-1) in UTF-8 JSON.
// A command line is read as bytes and echoed the same way.
//
// An exception that leaves a click, key or close handler goes to the handler set with
// setUnhandledExceptionHandler; without one, its message is written to standard error. Either way the
// program goes on.
//
// A call with a handle this display does not know raises std::invalid_argument (a fault of the caller),
// except destroy, which ignores it, and the queries, which answer as for nothing.
//
// There is no screen: the client area of a window is its frame less a border of kFrameBorder pixels on
// every side and a caption bar of kCaptionHeight pixels (a window sized by its client area gets a frame
// that much larger); windows are never minimised; painting does nothing. Fonts have fixed metrics: a font
// of h pixels has characters kAverageCharWidth * h / 11 wide on average and lines kLineHeight * h / 11
// high (rounded to the nearest pixel), the metrics of an 8-point dialog font at 96 dots per inch.
#pragma once

#include <functional>
#include <iosfwd>
#include <memory>

#include "display/display.h"

namespace display {

constexpr int kFrameBorder = 4;
constexpr int kCaptionHeight = 19;
constexpr int kAverageCharWidth = 6;
constexpr int kLineHeight = 13;

// Called once, with the error number, when a line could not be written: the loop then ends as at the
// end of input, since nobody reads the replies any more.
using OutputFailureCallback = std::function<void(int error)>;

// A headless display reading commands from `in` and writing replies and events to `out`.
std::unique_ptr<Display> makeHeadlessDisplay(std::istream& in, std::ostream& out,
                                             OutputFailureCallback onOutputFailure = {});

}  // namespace display
