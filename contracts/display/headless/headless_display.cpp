#include "display/headless/headless_display.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <deque>
#include <iostream>
#include <map>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "display/headless/json_line.h"
#include "foundation/clock_trace.h"

namespace display {
namespace {

using detail::JsonLine;

// Longer command lines are refused; the reading buffer is made once, at this size, so that reading a
// command never needs memory.
constexpr std::size_t kMaxLine = 64 * 1024;

// Commands in progress at once, whose lines are made at the start: one that runs a handler, and one in
// the loop of a message box that the handler shows. No command in a box's loop runs a handler (press
// and key are refused there); a deeper level would get its line when first needed.
constexpr std::size_t kCommandLevels = 2;

// The words of a command: the command and at most one argument; `count` goes one past when there are
// more.
struct Words {
  std::array<std::string_view, 2> word;
  std::size_t count = 0;
};

Words SplitWords(std::string_view line) {
  Words words;
  std::size_t pos = 0;
  while (pos < line.size()) {
    const std::size_t start = line.find_first_not_of(" \t", pos);
    if (start == std::string_view::npos) {
      break;
    }
    const std::size_t stop = std::min(line.find_first_of(" \t", start), line.size());
    if (words.count < words.word.size()) {
      words.word[words.count] = line.substr(start, stop - start);
    }
    if (++words.count > words.word.size()) {
      break;
    }
    pos = stop;
  }
  return words;
}

std::optional<int> ParseId(std::string_view word) {
  int id = 0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), id);
  if (error != std::errc{} || end != word.data() + word.size()) {
    return std::nullopt;
  }
  return id;
}

const char* KindName(ControlKind kind) {
  return kind == ControlKind::Button ? "button" : "listbox";
}

struct Window {
  WindowParams params;
  Callback onClose;
  PaintCallback onPaint;
  KeyCallback onKey;
};

struct Control {
  Handle window = kNoHandle;
  ControlParams params;
  std::vector<std::string> lines;
  Callback onClick;
};

// A command that cannot be carried out. The error text comes in two pieces that point into constants or
// the command line, so that refusing needs no memory.
struct CommandError {
  std::string_view first;
  std::string_view second = {};
};

class HeadlessDisplay final : public Display {
 public:
  HeadlessDisplay(std::istream& in, std::ostream& out, OutputFailureCallback onOutputFailure)
      : in_(in), out_(out), onOutputFailure_(std::move(onOutputFailure)), lines_(kCommandLevels) {
    for (std::string& line : lines_) {
      line.reserve(kMaxLine);
    }
  }

  Handle createWindow(const WindowParams& params) override {
    const Handle handle = nextHandle_++;
    Window window{params, {}, {}, {}};
    if (params.extent == Extent::Client) {
      window.params.frame.width += 2 * kFrameBorder;
      window.params.frame.height += 2 * kFrameBorder + kCaptionHeight;
      window.params.extent = Extent::Frame;
    }
    windows_.emplace(handle, std::move(window));
    return handle;
  }

  Handle createControl(Handle window, const ControlParams& params) override {
    FindWindow(window);
    const Handle handle = nextHandle_++;
    controls_.emplace(handle, Control{window, params, {}, {}});
    return handle;
  }

  void destroy(Handle handle) override {
    if (windows_.erase(handle) != 0) {
      std::erase_if(controls_, [handle](const auto& entry) { return entry.second.window == handle; });
    } else {
      controls_.erase(handle);
    }
  }

  void setCaption(Handle handle, std::string_view caption) override {
    if (const auto window = windows_.find(handle); window != windows_.end()) {
      window->second.params.caption = caption;
    } else {
      FindControl(handle).params.caption = caption;
    }
  }

  void setClickHandler(Handle button, Callback onClick) override {
    FindControl(button).onClick = std::move(onClick);
  }
  void setCloseHandler(Handle window, Callback onClose) override {
    FindWindow(window).onClose = std::move(onClose);
  }

  void addLine(Handle listBox, std::string_view line) override {
    FindControl(listBox).lines.emplace_back(line);
  }
  void clearLines(Handle listBox) override { FindControl(listBox).lines.clear(); }
  // Nothing is pending without a screen.
  void updateNow(Handle) override {}
  std::vector<std::string> lines(Handle listBox) const override {
    const auto control = controls_.find(listBox);
    return control == controls_.end() ? std::vector<std::string>{} : control->second.lines;
  }

  void showMessageBox(std::string_view title, std::string_view text, MessageKind kind) override {
    WriteClockTrace();
    Sent(JsonLine(out_)
             .Text("event", "message")
             .Text("kind", kind == MessageKind::Error ? "error" : "information")
             .Text("title", title)
             .Text("text", text)
             .End());
    if (Ending()) {
      return;
    }
    ++openBoxes_;
    const int depth = openBoxes_;
    while (openBoxes_ >= depth && !Ending()) {
      ReadCommand();
    }
    openBoxes_ = depth - 1;
  }

  void setIcon(Handle window, std::span<const std::uint8_t>) override { FindWindow(window); }
  bool isMinimized(Handle) const override { return false; }
  Size clientSize(Handle window) const override {
    const auto found = windows_.find(window);
    if (found == windows_.end()) {
      return {};
    }
    const Rect& frame = found->second.params.frame;
    return {std::max(0, frame.width - 2 * kFrameBorder),
            std::max(0, frame.height - 2 * kFrameBorder - kCaptionHeight)};
  }
  Size iconSize() const override { return {32, 32}; }
  Size averageCharSize(const Font& font) const override {
    const int pixels = font.height < 0 ? -font.height : font.height;
    return {(kAverageCharWidth * pixels + 5) / 11, (kLineHeight * pixels + 5) / 11};
  }
  void setPaintHandler(Handle window, PaintCallback onPaint) override {
    FindWindow(window).onPaint = std::move(onPaint);
  }
  void setDialogKeyHandler(Handle window, KeyCallback onKey) override {
    FindWindow(window).onKey = std::move(onKey);
  }

  int run(Handle mainWindow) override {
    const auto window = windows_.find(mainWindow);
    if (window == windows_.end()) {
      return 1;
    }
    closing_ = false;
    quitting_ = false;
    running_ = mainWindow;
    Sent(JsonLine(out_)
             .Text("event", "ready")
             .Text("window", window->second.params.name)
             .Text("caption", window->second.params.caption)
             .End());
    while (!Ending()) {
      ReadCommand();
    }
    if (!quitting_) {
      // The handler may have destroyed the window; look it up again.
      if (const auto closed = windows_.find(mainWindow); closed != windows_.end() && closed->second.onClose) {
        Dispatch(closed->second.onClose);
      }
    }
    return 0;
  }

  void quit() override { quitting_ = true; }

  void setUnhandledExceptionHandler(ExceptionCallback handler) override { onException_ = std::move(handler); }

 private:
  bool Ending() const noexcept { return closing_ || quitting_ || inputEnded_ || outputFailed_; }

  Window& FindWindow(Handle handle) {
    const auto window = windows_.find(handle);
    if (window == windows_.end()) {
      throw std::invalid_argument("headless display: no window " + std::to_string(handle));
    }
    return window->second;
  }

  Control& FindControl(Handle handle) {
    const auto control = controls_.find(handle);
    if (control == controls_.end()) {
      throw std::invalid_argument("headless display: no control " + std::to_string(handle));
    }
    return control->second;
  }

  void Reply(std::string_view reply) { Sent(JsonLine(out_).Text("reply", reply).Boolean("ok", true).End()); }

  // A line that did not reach the output ends the loop: nobody reads the replies any more.
  void Sent(int error) {
    if (error == 0 || outputFailed_) {
      return;
    }
    outputFailed_ = true;
    if (onOutputFailure_) {
      onOutputFailure_(error);
    }
  }

  // Runs program code; nothing it raises gets past here.
  void Dispatch(const Callback& callback) noexcept {
    try {
      callback();
    } catch (...) {
      Unhandled(std::current_exception());
    }
  }

  void Unhandled(std::exception_ptr error) noexcept {
    try {
      if (onException_) {
        onException_(error);
        return;
      }
      std::rethrow_exception(error);
    } catch (const std::exception& escaped) {
      std::cerr << "headless display: unhandled exception: " << escaped.what() << '\n';
    } catch (...) {
      std::cerr << "headless display: unhandled exception\n";
    }
  }

  // Reads one line into `line`, whose storage was made at the start; a longer line is read to its end
  // and refused. The carriage return of a CR LF line end is no part of the line, and does not count
  // towards its length.
  bool ReadLine(std::string& line, bool& tooLong) {
    line.clear();
    tooLong = false;
    bool returnDropped = false;
    std::streambuf* const source = in_.rdbuf();
    constexpr int kEnd = std::char_traits<char>::eof();
    const auto EndsLine = [](int next) { return next == '\n' || next == kEnd; };
    for (;;) {
      const int c = source == nullptr ? kEnd : source->sbumpc();
      if (c == kEnd) {
        if (line.empty() && !tooLong) {
          return false;
        }
        break;
      }
      if (c == '\n') {
        break;
      }
      if (line.size() < kMaxLine) {
        line += static_cast<char>(c);
      } else if (c == '\r' && EndsLine(source->sgetc())) {
        returnDropped = true;
      } else {
        tooLong = true;
      }
    }
    if (!returnDropped && !line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    return true;
  }

  // Each command in progress keeps its line apart: the loop of a message box that a handler shows reads
  // the next commands while the command that ran the handler still names its control by the words of
  // its own line.
  void ReadCommand() {
    if (level_ == lines_.size()) {
      lines_.emplace_back().reserve(kMaxLine);
    }
    std::string& line = lines_[level_];
    bool tooLong = false;
    if (!ReadLine(line, tooLong)) {
      inputEnded_ = true;
      return;
    }
    ++level_;
    struct Leave {
      std::size_t& level;
      ~Leave() { --level; }
    } leave{level_};
    try {
      if (tooLong) {
        throw CommandError{"command longer than 65536 bytes"};
      }
      Execute(line);
    } catch (const CommandError& error) {
      Refuse(line, error);
    } catch (const std::bad_alloc&) {
      Refuse(line, CommandError{"out of memory"});
    }
  }

  // The clock readings of the press under way, since it began or since its last message box, as one
  // event; nothing when there are none. The trace then starts afresh for what the handler does next.
  void WriteClockTrace() {
    if (!foundation::ClockTraceOn()) {
      return;
    }
    const foundation::ClockTrace trace = foundation::RecordedClockTrace();
    if (trace.readings.empty() && trace.lost == 0) {
      return;
    }
    JsonLine line(out_);
    line.Text("event", "trace").BeginArray("readings");
    for (const foundation::ClockReading& reading : trace.readings) {
      line.BeginObject()
          .Number("ns", reading.ns)
          .Number("doneNs", reading.doneNs)
          .Number("cpuNs", reading.cpuNs)
          .Number("faults", reading.faults)
          .Number("switches", reading.involuntarySwitches)
          .EndObject();
    }
    line.EndArray();
    if (trace.lost != 0) {
      line.Number("lost", static_cast<long>(trace.lost));
    }
    Sent(line.End());
    foundation::StartClockTrace();
  }

  void Refuse(std::string_view line, const CommandError& error) {
    Sent(JsonLine(out_)
             .Boolean("ok", false)
             .Text("command", line)
             .Text("error", error.first, error.second)
             .End());
  }

  void Execute(std::string_view line) {
    const Words words = SplitWords(line);
    if (words.count == 0) {
      throw CommandError{"empty command"};
    }
    const std::string_view command = words.word[0];
    const auto expect = [&](std::size_t count) {
      if (words.count != count + 1) {
        throw CommandError{command, count == 0 ? " takes no argument" : " takes one control"};
      }
    };
    if (command == "controls") {
      expect(0);
      Controls();
    } else if (command == "press") {
      expect(1);
      Press(words.word[1]);
    } else if (command == "key") {
      expect(1);
      Key(words.word[1]);
    } else if (command == "read") {
      expect(1);
      Read(words.word[1]);
    } else if (command == "dismiss") {
      expect(0);
      if (openBoxes_ == 0) {
        throw CommandError{"no message box is open"};
      }
      Reply("dismiss");
      --openBoxes_;
    } else if (command == "close") {
      expect(0);
      Reply("close");
      closing_ = true;
    } else {
      throw CommandError{"unknown command ", command};
    }
  }

  // The control that a protocol word names: a decimal control id or a component name.
  std::pair<Handle, Control*> Lookup(std::string_view word) {
    const std::optional<int> id = ParseId(word);
    for (auto& [handle, control] : controls_) {
      if (id ? control.params.id == *id && *id != 0 : control.params.name == word) {
        return {handle, &control};
      }
    }
    if (!id) {
      for (const auto& [handle, window] : windows_) {
        if (window.params.name == word) {
          return {handle, nullptr};
        }
      }
    }
    throw CommandError{id ? "no control with id " : "no control named ", word};
  }

  void Controls() {
    JsonLine reply(out_);
    reply.Text("reply", "controls").Boolean("ok", true).BeginArray("controls");
    for (const auto& [windowHandle, window] : windows_) {
      const Rect& frame = window.params.frame;
      reply.BeginObject()
          .Text("name", window.params.name)
          .Text("class", window.params.className)
          .Text("kind", "window")
          .Number("id", 0)
          .Text("caption", window.params.caption)
          .Number("left", frame.left)
          .Number("top", frame.top)
          .Number("width", frame.width)
          .Number("height", frame.height)
          .Number("tabOrder", 0)
          .EndObject();
      for (const auto& [handle, control] : controls_) {
        if (control.window != windowHandle) {
          continue;
        }
        const Rect& bounds = control.params.bounds;
        reply.BeginObject()
            .Text("name", control.params.name)
            .Text("class", control.params.className)
            .Text("kind", KindName(control.params.kind))
            .Number("id", control.params.id)
            .Text("caption", control.params.caption)
            .Number("left", bounds.left)
            .Number("top", bounds.top)
            .Number("width", bounds.width)
            .Number("height", bounds.height)
            .Number("tabOrder", control.params.tabOrder)
            .EndObject();
      }
    }
    Sent(reply.EndArray().End());
  }

  void Press(std::string_view word) {
    if (openBoxes_ != 0) {
      throw CommandError{"a message box is open"};
    }
    const auto [handle, control] = Lookup(word);
    if (control == nullptr || control->params.kind != ControlKind::Button) {
      throw CommandError{word, " is not a button"};
    }
    // The handler may change the controls; it runs on its own copy of the callback.
    const Callback onClick = control->onClick;
    if (onClick) {
      foundation::StartClockTrace();
      Dispatch(onClick);
      foundation::StopClockTrace();
    }
    // The reply names the control as the program does; the word stands in when the handler removed it,
    // and for a control without a name.
    const auto pressed = controls_.find(handle);
    Sent(JsonLine(out_)
             .Text("reply", "press")
             .Boolean("ok", true)
             .Text("control", pressed != controls_.end() ? NameOr(pressed->second, word) : word)
             .End());
  }

  void Key(std::string_view word) {
    if (openBoxes_ != 0) {
      throw CommandError{"a message box is open"};
    }
    if (word != "escape" && word != "enter") {
      throw CommandError{"no key named ", word};
    }
    const auto window = windows_.find(running_);
    // The handler may change the window; it runs on its own copy of the callback.
    const KeyCallback onKey = window == windows_.end() ? KeyCallback{} : window->second.onKey;
    if (onKey) {
      try {
        onKey(word == "escape" ? DialogKey::Escape : DialogKey::Enter);
      } catch (...) {
        Unhandled(std::current_exception());
      }
    }
    Reply("key");
  }

  static std::string_view NameOr(const Control& control, std::string_view word) {
    return control.params.name.empty() ? word : std::string_view(control.params.name);
  }

  void Read(std::string_view word) {
    const auto [handle, control] = Lookup(word);
    if (control == nullptr || control->params.kind != ControlKind::ListBox) {
      throw CommandError{word, " is not a list box"};
    }
    JsonLine reply(out_);
    reply.Text("reply", "read")
        .Boolean("ok", true)
        .Text("control", NameOr(*control, word))
        .BeginArray("lines");
    for (const std::string& line : control->lines) {
      reply.ArrayText(line);
    }
    Sent(reply.EndArray().End());
  }

  std::istream& in_;
  std::ostream& out_;
  std::map<Handle, Window> windows_;
  std::map<Handle, Control> controls_;
  Handle nextHandle_ = 1;
  Handle running_ = kNoHandle;  // the window whose loop runs
  int openBoxes_ = 0;
  bool closing_ = false;
  bool quitting_ = false;
  bool inputEnded_ = false;
  ExceptionCallback onException_;
  OutputFailureCallback onOutputFailure_;
  bool outputFailed_ = false;
  // The lines of the commands in progress, outermost first, each at kMaxLine; level_ of them are taken.
  // A deque, so that making a deeper one leaves the outer ones where their commands see them.
  std::deque<std::string> lines_;
  std::size_t level_ = 0;
};

}  // namespace

std::unique_ptr<Display> makeHeadlessDisplay(std::istream& in, std::ostream& out,
                                             OutputFailureCallback onOutputFailure) {
  return std::make_unique<HeadlessDisplay>(in, out, std::move(onOutputFailure));
}

}  // namespace display
