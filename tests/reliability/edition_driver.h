// One edition's main window, made inside the test program on a headless display over quiet streams:
// every message box it shows is dismissed at once, and what the display writes needs no memory, so the
// window can be pressed, and its reports read, while allocations fail. Each test program holds one
// edition (two are never linked together) and defines Edition() for it.
#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "quiet_streams.h"
#include "suite/editions/editions.h"

namespace reliability {

enum class Button { Create, Bench };

struct MessageBox {
  std::string kind;  // "information" or "error"
  std::string title;
  std::string text;
};

class EditionDriver {
 public:
  EditionDriver();
  virtual ~EditionDriver();
  EditionDriver(const EditionDriver&) = delete;
  EditionDriver& operator=(const EditionDriver&) = delete;

  // Makes the trees of the following presses repeatable.
  virtual void Seed(std::uint64_t seed) = 0;
  // Runs the button's click handler as a click on it does, the application's handling included.
  virtual void Press(Button button) = 0;
  // The list box's lines.
  virtual std::vector<std::string> Lines() const = 0;
  // Ends the message loop: the window closes, everything it held is released and the display let go.
  virtual void Close() = 0;

  // The message boxes shown since the last call. Reading them needs memory.
  std::vector<MessageBox> TakeMessages();
  // Bytes of display output that did not fit its buffer.
  std::size_t LostOutput() const noexcept { return outBuffer_.Lost(); }

 protected:
  std::istream& In() noexcept { return in_; }
  std::ostream& Out() noexcept { return out_; }
  // From now on the display reads the end of its input.
  void EndInput() noexcept { inBuffer_.End(); }

 private:
  DismissingInput inBuffer_;
  FixedOutput outBuffer_{1 << 20};
  std::istream in_{&inBuffer_};
  std::ostream out_{&outBuffer_};
};

// What becomes of a line that the list box has no memory for.
enum class LostLine {
  Raises,    // the list box raises the out-of-memory error, which ends the press
  Silently,  // the list box answers with an error code, which the program does not look at: the press
             // goes on without the line
};

struct EditionUnderTest {
  std::string_view name;             // the program's name
  std::string_view rootLine;         // the first line of every listing
  std::string_view listSuffix;       // after the name of a list in a listing
  std::string_view outOfMemoryText;  // the error box's text when memory runs out
  suite::ReportFormat reportFormat;  // how the bench report is written
  std::unique_ptr<EditionDriver> (*open)();
  LostLine lostLine = LostLine::Raises;
};

const EditionUnderTest& Edition();

// What is wrong with a create press's listing, or the empty text: the root line first, then at least
// 100 entries, each indented two blanks per level below its list, named with 1 to 8 lowercase letters.
std::string ListingProblem(const std::vector<std::string>& lines, std::string_view rootLine,
                           std::string_view listSuffix);
inline std::string ListingProblem(const std::vector<std::string>& lines, const EditionUnderTest& edition) {
  return ListingProblem(lines, edition.rootLine, edition.listSuffix);
}
// What is wrong with a bench press's list box: 40 search lines, "Search a: ", "Search ax: ",
// "Search axv: ", "Search axve: " in turn, each with a path below C: ending in its name, or none.
std::string SearchLinesProblem(const std::vector<std::string>& lines);
// What is wrong with the messages of a bench press that went through: one information box holding a
// report that reads in the edition's format.
std::string ReportProblem(const std::vector<MessageBox>& messages, suite::ReportFormat format);
inline std::string ReportProblem(const std::vector<MessageBox>& messages, const EditionUnderTest& edition) {
  return ReportProblem(messages, edition.reportFormat);
}

}  // namespace reliability
