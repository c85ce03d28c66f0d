#include "display/headless/headless_display.h"

#include <algorithm>
#include <charconv>
#include <iostream>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace display {
namespace {

// Keys stay in the order written, as the protocol shows them.
using Json = nlohmann::ordered_json;

std::string Latin1ToUtf8(std::string_view bytes) {
  std::string utf8;
  utf8.reserve(bytes.size());
  for (const char c : bytes) {
    const auto code = static_cast<unsigned char>(c);
    if (code < 0x80) {
      utf8 += c;
    } else {
      utf8 += static_cast<char>(0xC0 | (code >> 6));
      utf8 += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  return utf8;
}

std::vector<std::string_view> SplitWords(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t pos = 0;
  while (pos < line.size()) {
    const std::size_t start = line.find_first_not_of(" \t", pos);
    if (start == std::string_view::npos) {
      break;
    }
    const std::size_t stop = std::min(line.find_first_of(" \t", start), line.size());
    words.push_back(line.substr(start, stop - start));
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
};

struct Control {
  Handle window = kNoHandle;
  ControlParams params;
  std::vector<std::string> lines;
  Callback onClick;
};

// A command that cannot be carried out; its text becomes the error line.
struct CommandError {
  std::string text;
};

class HeadlessDisplay final : public Display {
 public:
  HeadlessDisplay(std::istream& in, std::ostream& out) : in_(in), out_(out) {}

  Handle createWindow(const WindowParams& params) override {
    const Handle handle = nextHandle_++;
    windows_.emplace(handle, Window{params, {}, {}});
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
    Write(Json{{"event", "message"},
               {"kind", kind == MessageKind::Error ? "error" : "information"},
               {"title", Latin1ToUtf8(title)},
               {"text", Latin1ToUtf8(text)}});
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
  void setPaintHandler(Handle window, PaintCallback onPaint) override {
    FindWindow(window).onPaint = std::move(onPaint);
  }

  int run(Handle mainWindow) override {
    const auto window = windows_.find(mainWindow);
    if (window == windows_.end()) {
      return 1;
    }
    closing_ = false;
    quitting_ = false;
    Write(Json{{"event", "ready"},
               {"window", Latin1ToUtf8(window->second.params.name)},
               {"caption", Latin1ToUtf8(window->second.params.caption)}});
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
  bool Ending() const noexcept { return closing_ || quitting_ || inputEnded_; }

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

  void Write(const Json& line) {
    out_ << line.dump() << '\n';
    out_.flush();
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

  void ReadCommand() {
    std::string line;
    if (!std::getline(in_, line)) {
      inputEnded_ = true;
      return;
    }
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    try {
      Execute(line);
    } catch (const CommandError& error) {
      Write(Json{{"ok", false}, {"command", Latin1ToUtf8(line)}, {"error", Latin1ToUtf8(error.text)}});
    }
  }

  void Execute(std::string_view line) {
    const std::vector<std::string_view> words = SplitWords(line);
    if (words.empty()) {
      throw CommandError{"empty command"};
    }
    const std::string_view command = words[0];
    const auto expectArguments = [&](std::size_t count) {
      if (words.size() != count + 1) {
        throw CommandError{std::string{command} + (count == 0 ? " takes no argument" : " takes one control")};
      }
    };
    if (command == "controls") {
      expectArguments(0);
      Controls();
    } else if (command == "press") {
      expectArguments(1);
      Press(words[1]);
    } else if (command == "read") {
      expectArguments(1);
      Read(words[1]);
    } else if (command == "dismiss") {
      expectArguments(0);
      if (openBoxes_ == 0) {
        throw CommandError{"no message box is open"};
      }
      Write(Json{{"reply", "dismiss"}, {"ok", true}});
      --openBoxes_;
    } else if (command == "close") {
      expectArguments(0);
      Write(Json{{"reply", "close"}, {"ok", true}});
      closing_ = true;
    } else {
      throw CommandError{"unknown command " + std::string{command}};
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
    throw CommandError{id ? "no control with id " + std::string{word}
                          : "no control named " + std::string{word}};
  }

  void Controls() {
    Json list = Json::array();
    for (const auto& [windowHandle, window] : windows_) {
      const Rect& frame = window.params.frame;
      list.push_back(Json{{"name", Latin1ToUtf8(window.params.name)},
                          {"class", Latin1ToUtf8(window.params.className)},
                          {"kind", "window"},
                          {"id", 0},
                          {"caption", Latin1ToUtf8(window.params.caption)},
                          {"left", frame.left},
                          {"top", frame.top},
                          {"width", frame.width},
                          {"height", frame.height},
                          {"tabOrder", 0}});
      for (const auto& [handle, control] : controls_) {
        if (control.window != windowHandle) {
          continue;
        }
        const Rect& bounds = control.params.bounds;
        list.push_back(Json{{"name", Latin1ToUtf8(control.params.name)},
                            {"class", Latin1ToUtf8(control.params.className)},
                            {"kind", KindName(control.params.kind)},
                            {"id", control.params.id},
                            {"caption", Latin1ToUtf8(control.params.caption)},
                            {"left", bounds.left},
                            {"top", bounds.top},
                            {"width", bounds.width},
                            {"height", bounds.height},
                            {"tabOrder", control.params.tabOrder}});
      }
    }
    Write(Json{{"reply", "controls"}, {"ok", true}, {"controls", std::move(list)}});
  }

  void Press(std::string_view word) {
    if (openBoxes_ != 0) {
      throw CommandError{"a message box is open"};
    }
    const auto [handle, control] = Lookup(word);
    if (control == nullptr || control->params.kind != ControlKind::Button) {
      throw CommandError{std::string{word} + " is not a button"};
    }
    const std::string name = control->params.name;
    // The handler may change the controls; it runs on its own copy of the callback.
    const Callback onClick = control->onClick;
    if (onClick) {
      Dispatch(onClick);
    }
    Write(Json{{"reply", "press"}, {"ok", true}, {"control", Latin1ToUtf8(name)}});
  }

  void Read(std::string_view word) {
    const auto [handle, control] = Lookup(word);
    if (control == nullptr || control->params.kind != ControlKind::ListBox) {
      throw CommandError{std::string{word} + " is not a list box"};
    }
    Json lines = Json::array();
    for (const std::string& line : control->lines) {
      lines.push_back(Latin1ToUtf8(line));
    }
    Write(Json{{"reply", "read"},
               {"ok", true},
               {"control", Latin1ToUtf8(control->params.name)},
               {"lines", std::move(lines)}});
  }

  std::istream& in_;
  std::ostream& out_;
  std::map<Handle, Window> windows_;
  std::map<Handle, Control> controls_;
  Handle nextHandle_ = 1;
  int openBoxes_ = 0;
  bool closing_ = false;
  bool quitting_ = false;
  bool inputEnded_ = false;
  ExceptionCallback onException_;
};

}  // namespace

std::unique_ptr<Display> makeHeadlessDisplay(std::istream& in, std::ostream& out) {
  return std::make_unique<HeadlessDisplay>(in, out);
}

}  // namespace display
