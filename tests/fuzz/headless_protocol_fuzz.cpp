// The headless display's protocol reader, fed any bytes as its input: a window with a button that
// lists a line and opens a message box (which may open another), a second button that raises, and a
// list box. Every command line must be answered or refused; nothing may crash, hang or leak.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <stdexcept>
#include <string>

#include "display/headless/headless_display.h"

namespace {

// Discards what is written, so that output costs nothing.
class NullBuffer : public std::streambuf {
 protected:
  int_type overflow(int_type c) override { return traits_type::not_eof(c); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  NullBuffer sink;
  std::ostream out(&sink);
  const std::unique_ptr<display::Display> screen = display::makeHeadlessDisplay(in, out);
  display::WindowParams params;
  params.name = "VTForm";
  params.frame = {0, 0, 256, 428};
  const display::Handle window = screen->createWindow(params);
  display::ControlParams button;
  button.name = "bCreateTree";
  button.id = 1;
  const display::Handle create = screen->createControl(window, button);
  button.name = "bBenchCreate";
  button.id = 2;
  const display::Handle bench = screen->createControl(window, button);
  display::ControlParams list;
  list.kind = display::ControlKind::ListBox;
  list.name = "ListBox1";
  list.id = 3;
  const display::Handle listBox = screen->createControl(window, list);
  int depth = 0;
  screen->setClickHandler(create, [&] {
    screen->addLine(listBox, "C: (LIST)");
    // Boxes inside boxes, a few deep, as a handler may show one while another is open.
    if (++depth < 4) {
      screen->showMessageBox("title", "text\twith tab", display::MessageKind::Information);
    }
    --depth;
  });
  screen->setClickHandler(bench, [] { throw std::runtime_error("raised by the handler"); });
  screen->setUnhandledExceptionHandler([](std::exception_ptr) {});
  screen->run(window);
  return 0;
}
