// A display that passes every call on to another one, and lets a test see what the program asked of it
// and answer as a screen would: the icons set, a minimised window of a given client size, the painting
// of that window.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "display/display.h"

namespace support {

class RecordingDisplay final : public display::Display {
 public:
  explicit RecordingDisplay(std::unique_ptr<display::Display> inner) : inner_(std::move(inner)) {}

  struct IconSet {
    display::Handle window;
    std::vector<std::uint8_t> imageFile;
  };
  const std::vector<IconSet>& IconsSet() const noexcept { return icons_; }

  // From now on every window is minimised, with this client area.
  void Minimise(display::Size client) noexcept { minimisedClient_ = client; }
  // Paints `window` on `painter` as the display would while it is minimised.
  void Paint(display::Handle window, display::Painter& painter) {
    for (auto& [handle, onPaint] : paintHandlers_) {
      if (handle == window && onPaint) {
        onPaint(painter);
      }
    }
  }

  // Runs the button's click handler, as a click on the screen does.
  void Click(display::Handle button) {
    for (auto& [handle, onClick] : clickHandlers_) {
      if (handle == button && onClick) {
        onClick();
      }
    }
  }

  display::Handle createWindow(const display::WindowParams& params) override {
    return inner_->createWindow(params);
  }
  display::Handle createControl(display::Handle window, const display::ControlParams& params) override {
    return inner_->createControl(window, params);
  }
  void destroy(display::Handle handle) override { inner_->destroy(handle); }
  void setCaption(display::Handle handle, std::string_view caption) override {
    inner_->setCaption(handle, caption);
  }
  void setClickHandler(display::Handle button, display::Callback onClick) override {
    clickHandlers_.emplace_back(button, onClick);
    inner_->setClickHandler(button, std::move(onClick));
  }
  void setCloseHandler(display::Handle window, display::Callback onClose) override {
    inner_->setCloseHandler(window, std::move(onClose));
  }
  void addLine(display::Handle listBox, std::string_view line) override { inner_->addLine(listBox, line); }
  void clearLines(display::Handle listBox) override { inner_->clearLines(listBox); }
  void updateNow(display::Handle handle) override { inner_->updateNow(handle); }
  std::vector<std::string> lines(display::Handle listBox) const override { return inner_->lines(listBox); }
  void showMessageBox(std::string_view title, std::string_view text, display::MessageKind kind) override {
    inner_->showMessageBox(title, text, kind);
  }
  void setIcon(display::Handle window, std::span<const std::uint8_t> imageFile) override {
    icons_.push_back({window, {imageFile.begin(), imageFile.end()}});
    inner_->setIcon(window, imageFile);
  }
  bool isMinimized(display::Handle window) const override {
    return minimisedClient_.has_value() || inner_->isMinimized(window);
  }
  display::Size clientSize(display::Handle window) const override {
    return minimisedClient_ ? *minimisedClient_ : inner_->clientSize(window);
  }
  display::Size iconSize() const override { return inner_->iconSize(); }
  display::Size averageCharSize(const display::Font& font) const override {
    return inner_->averageCharSize(font);
  }
  void setPaintHandler(display::Handle window, display::PaintCallback onPaint) override {
    paintHandlers_.emplace_back(window, onPaint);
    inner_->setPaintHandler(window, std::move(onPaint));
  }
  void setDialogKeyHandler(display::Handle window, display::KeyCallback onKey) override {
    inner_->setDialogKeyHandler(window, std::move(onKey));
  }
  int run(display::Handle mainWindow) override { return inner_->run(mainWindow); }
  void quit() override { inner_->quit(); }
  void setUnhandledExceptionHandler(display::ExceptionCallback handler) override {
    inner_->setUnhandledExceptionHandler(std::move(handler));
  }

 private:
  std::unique_ptr<display::Display> inner_;
  std::vector<IconSet> icons_;
  std::optional<display::Size> minimisedClient_;
  std::vector<std::pair<display::Handle, display::PaintCallback>> paintHandlers_;
  std::vector<std::pair<display::Handle, display::Callback>> clickHandlers_;
};

// Records what a paint handler draws.
class RecordingPainter final : public display::Painter {
 public:
  struct Icon {
    int x;
    int y;
  };
  void drawIcon(int x, int y) override { icons.push_back({x, y}); }
  void eraseBackground() override { ++erased; }

  std::vector<Icon> icons;
  int erased = 0;
};

}  // namespace support
