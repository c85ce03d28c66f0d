// The one place that draws. The component library and the application framework describe windows,
// buttons and list boxes to a Display; the program links exactly one implementation of it: the Qt
// display (real windows) or the headless display (no screen, driven by a line protocol).
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace display {

// Names one window or control of this display; 0 names none.
using Handle = int;
constexpr Handle kNoHandle = 0;

// 0xRRGGBB.
using Rgb = std::uint32_t;

struct Rect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

struct Font {
  std::string name = "MS Sans Serif";
  // Negative: the character height in pixels; positive: the cell height in pixels.
  int height = -11;
  Rgb color = 0x000000;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
};

enum class ControlKind { Button, ListBox };

// What a window's `frame` gives the size of: the outer frame, or the client area alone (as a dialog
// measures itself).
enum class Extent { Frame, Client };

// A top-level window. `frame` is the rectangle on the screen; its left and top are always those of the
// outer frame, its width and height those of the outer frame or of the client area, as `extent` says.
struct WindowParams {
  std::string name;  // the component name, by which the headless protocol finds it
  std::string className;
  std::string caption;
  Rect frame;
  Rgb color = 0xF0F0F0;
  Font font;
  Extent extent = Extent::Frame;
  // Whether the user may change its size; a fixed window keeps the size it was made with.
  bool resizable = true;
};

// A control inside a window. `bounds` is relative to the window's client area.
struct ControlParams {
  ControlKind kind = ControlKind::Button;
  std::string name;
  std::string className;
  int id = 0;  // control id; 0 when the control has none of its own
  std::string caption;
  Rect bounds;
  int tabOrder = 0;
  Font font;
  int itemHeight = 13;  // list boxes only
};

enum class MessageKind { Information, Error };

struct Size {
  int width = 0;
  int height = 0;
};

// What a paint handler may draw on. Only what the dialog framework needs.
class Painter {
 public:
  virtual ~Painter() = default;
  // Draws the window's icon (set with setIcon) with its top left corner at x, y of the client area.
  virtual void drawIcon(int x, int y) = 0;
  // Fills the client area with the window's colour, as erasing a minimised window's background does.
  virtual void eraseBackground() = 0;
};

// Called by a display to run the program's code for an event. The display guarantees that no exception
// ever leaves through the toolkit: callers catch at their own dispatch, and anything that still escapes
// reaches the handler set with setUnhandledExceptionHandler.
using Callback = std::function<void()>;
using PaintCallback = std::function<void(Painter&)>;
using ExceptionCallback = std::function<void(std::exception_ptr)>;

// The keys with which a dialog is ended: Escape cancels, Enter confirms.
enum class DialogKey { Escape, Enter };
using KeyCallback = std::function<void(DialogKey)>;

class Display {
 public:
  virtual ~Display() = default;

  virtual Handle createWindow(const WindowParams& params) = 0;
  virtual Handle createControl(Handle window, const ControlParams& params) = 0;
  // Destroys a window with its controls, or one control. Unknown handles are ignored.
  virtual void destroy(Handle handle) = 0;

  virtual void setCaption(Handle handle, std::string_view caption) = 0;
  virtual void setClickHandler(Handle button, Callback onClick) = 0;
  // Called when the user asks to close the window; the window closes after it returns.
  virtual void setCloseHandler(Handle window, Callback onClose) = 0;

  // List boxes: unsorted, lines stay in the order added.
  virtual void addLine(Handle listBox, std::string_view line) = 0;
  virtual void clearLines(Handle listBox) = 0;
  // Paints what is pending at once, without returning to the message loop.
  virtual void updateNow(Handle handle) = 0;
  virtual std::vector<std::string> lines(Handle listBox) const = 0;

  // Modal box with one OK button; returns when it is closed. Tabs in `text` are laid out as tab stops.
  virtual void showMessageBox(std::string_view title, std::string_view text, MessageKind kind) = 0;

  // What a dialog framework needs beyond forms.
  virtual void setIcon(Handle window, std::span<const std::uint8_t> imageFile) = 0;
  virtual bool isMinimized(Handle window) const = 0;
  virtual Size clientSize(Handle window) const = 0;
  virtual Size iconSize() const = 0;
  // The average width of the font's characters and the height of its lines, in pixels: the units in
  // which a dialog measures its layout.
  virtual Size averageCharSize(const Font& font) const = 0;
  // The handler paints the window instead of the display's default painting while it is minimised.
  virtual void setPaintHandler(Handle window, PaintCallback onPaint) = 0;
  // Called when Escape or Enter is pressed in the window and no control takes the key (Enter on a
  // focused button clicks that button instead).
  virtual void setDialogKeyHandler(Handle window, KeyCallback onKey) = 0;

  // Shows `mainWindow` and handles events until it is closed (or `quit` is called). Returns 0, or a
  // non-zero status when the display itself failed.
  virtual int run(Handle mainWindow) = 0;
  virtual void quit() = 0;

  virtual void setUnhandledExceptionHandler(ExceptionCallback handler) = 0;
};

// Defined by the display implementation linked into the program: the Qt display in the desktop
// programs, the headless display (on standard input and output) in their twins.
std::unique_ptr<Display> connect();

}  // namespace display
