// The system's window calls on an attached headless display, and without one.
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "display/headless/headless_display.h"
#include "system/common_controls.h"
#include "system/display_connection.h"
#include "system/icons.h"
#include "system/messages.h"
#include "system/metrics.h"
#include "system/resources.h"
#include "system/windows.h"

namespace {

// The icon test compares addresses with this array, so the resource has to refer to these very
// bytes and not to a copy.
const std::uint8_t kIconBytes[] = {0, 0, 1, 0, 0, 0};
// Defining the object is all it takes for LoadIconA to find number 42; no test registers it by
// hand.
system_calls::IconResource icon(42, kIconBytes);

constexpr DialogItemTemplate kItems[] = {{7, "BUTTON", "Go", 1, 2, 3, 4, WS_CHILD}};
constexpr DialogTemplate kDialog{.caption = "Dialog",
                                 .x = 0,
                                 .y = 0,
                                 .cx = 10,
                                 .cy = 10,
                                 .style = WS_POPUP,
                                 .exStyle = 0,
                                 .typeface = nullptr,
                                 .pointSize = 0,
                                 .items = kItems};
system_calls::DialogResource dialog(43, kDialog);

// A window with a list box on a headless display, attached for the test's time.
class WindowCalls : public testing::Test {
 protected:
  // The order matters: the list box needs its parent's handle, and the display is attached last,
  // once both windows exist.
  void SetUp() override {
    display_ = display::makeHeadlessDisplay(in_, out_);
    display::WindowParams params;
    params.name = "Main";
    params.frame = {0, 0, 100, 80};
    window_ = system_calls::WindowHandle(display_->createWindow(params));
    list_ = system_calls::WindowHandle(
        display_->createControl(system_calls::DisplayHandle(window_),
                                {display::ControlKind::ListBox, "List", "LISTBOX", 3, "", {}, 0, {}, 13}));
    system_calls::AttachDisplay(display_.get());
  }
  // The attachment outlives the fixture, so it is dropped here, before display_ is destroyed and
  // the system calls are left with a dangling pointer.
  void TearDown() override { system_calls::AttachDisplay(nullptr); }

  // Asks the display directly, so a test sees what a message really changed and not just what
  // SendMessageA answered.
  std::vector<std::string> Lines() const { return display_->lines(system_calls::DisplayHandle(list_)); }

  // Declared ahead of display_ because members are destroyed in reverse order: the display goes
  // first, then the streams it was made with.
  std::istringstream in_;
  std::ostringstream out_;
  std::unique_ptr<display::Display> display_;
  HWND window_ = nullptr;
  HWND list_ = nullptr;
};

TEST_F(WindowCalls, ListBoxMessagesAddAndEmpty) {
  EXPECT_EQ(SendMessageA(list_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("one")), LB_OKAY);
  EXPECT_EQ(SendMessageA(list_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("two")), LB_OKAY);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(SendMessageA(list_, LB_RESETCONTENT, 0, 0), LB_OKAY);
  EXPECT_TRUE(Lines().empty());
  // No window at all.
  EXPECT_EQ(SendMessageA(system_calls::WindowHandle(999), LB_RESETCONTENT, 0, 0), LB_ERR);
  // A message with no handling gives 0 on an existing window, unlike the LB_ERR that a list box
  // message gives on a missing one.
  EXPECT_EQ(SendMessageA(list_, 0x7777, 1, 2), 0);
}

TEST_F(WindowCalls, WindowQuestions) {
  // Filled with nines so that the zeros expected for left and top can only come from the call.
  RECT rect{9, 9, 9, 9};
  EXPECT_EQ(GetClientRect(window_, &rect), 1);
  EXPECT_EQ(rect.left, 0);
  EXPECT_EQ(rect.top, 0);
  // The client area is the frame less a border on both sides, and in height less the caption too;
  // it starts at 0, 0 whatever the window's position.
  EXPECT_EQ(rect.right, 100 - 2 * display::kFrameBorder);
  EXPECT_EQ(rect.bottom, 80 - 2 * display::kFrameBorder - display::kCaptionHeight);
  EXPECT_EQ(IsIconic(window_), 0);
  EXPECT_EQ(UpdateWindow(list_), 1);
  EXPECT_EQ(UpdateWindow(system_calls::WindowHandle(999)), 1) << "the headless display has nothing pending";
  EXPECT_EQ(GetSystemMetrics(SM_CXICON), 32);
  EXPECT_EQ(GetSystemMetrics(SM_CYICON), 32);
  EXPECT_EQ(GetSystemMetrics(0), 0);
  EXPECT_EQ(GetClientRect(window_, nullptr), 0);
}

TEST(WindowCallsWithoutDisplay, FailAsForAMissingWindow) {
  system_calls::AttachDisplay(nullptr);
  // Distinct values show that a failed GetClientRect leaves the caller's rectangle alone: right is
  // still 3 afterwards.
  RECT rect{1, 2, 3, 4};
  EXPECT_EQ(GetClientRect(system_calls::WindowHandle(1), &rect), 0);
  EXPECT_EQ(rect.right, 3);
  EXPECT_EQ(IsIconic(system_calls::WindowHandle(1)), 0);
  EXPECT_EQ(UpdateWindow(system_calls::WindowHandle(1)), 0);
  // Icon sizes come from the attached display: 32 in the fixture's test, 0 here.
  EXPECT_EQ(GetSystemMetrics(SM_CXICON), 0);
  EXPECT_EQ(SendMessageA(system_calls::WindowHandle(1), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("x")),
            LB_ERR);
  // The failure value depends on the message: LB_ERR for the list box message above, 0 for this
  // one.
  EXPECT_EQ(SendMessageA(system_calls::WindowHandle(1), WM_SETICON, ICON_BIG, 0), 0);
  InitCommonControls();
}

// Handles are plain numbers carried in a pointer type, so the tests can make up one such as 999;
// "no handle" has to become a null HWND, which callers compare against.
TEST(WindowHandles, StandForDisplayHandlesBothWays) {
  for (const display::Handle handle : {0, 1, 7, 123456}) {
    EXPECT_EQ(system_calls::DisplayHandle(system_calls::WindowHandle(handle)), handle);
  }
  EXPECT_EQ(system_calls::WindowHandle(display::kNoHandle), nullptr);
}

// Records what a paint handler draws.
class Painter final : public display::Painter {
 public:
  // Keeps the positions in call order, so a test can check both how many draws arrived and where.
  void drawIcon(int x, int y) override { drawn.push_back({x, y}); }
  void eraseBackground() override { ++erased; }
  std::vector<std::pair<int, int>> drawn;
  int erased = 0;
};

TEST(Icons, LoadedFromTheProgramsResourcesByNumber) {
  const HICON loaded = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(42));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->imageFile.data(), kIconBytes);
  EXPECT_EQ(loaded->imageFile.size(), sizeof kIconBytes);
  // Loading twice gives the same pointer, so an HICON can be compared by address.
  EXPECT_EQ(LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(42)), loaded) << "shared";
  EXPECT_EQ(LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(41)), nullptr);
  EXPECT_EQ(LoadIconA(nullptr, MAKEINTRESOURCEA(42)), nullptr) << "not the program's own";
  EXPECT_EQ(LoadIconA(GetModuleHandleA(nullptr), "NAMED"), nullptr) << "only numbered resources";
  EXPECT_EQ(GetModuleHandleA("other.dll"), nullptr);
}

TEST(Icons, DrawnAndErasedOnTheDeviceContextsPainter) {
  Painter painter;
  // The device context only points at the painter, so painter must outlive it.
  HDC__ context{&painter};
  const HICON loaded = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(42));
  EXPECT_EQ(DrawIcon(&context, 3, -4, loaded), 1);
  EXPECT_EQ(DrawIcon(&context, 3, -4, nullptr), 0);
  // A context with no painter: DrawIcon has to answer 0 and not call through the null pointer.
  HDC__ nothing{};
  EXPECT_EQ(DrawIcon(&nothing, 1, 1, loaded), 0);
  // Of the three calls only the first reached the painter, with its negative y unchanged.
  EXPECT_EQ(painter.drawn, (std::vector<std::pair<int, int>>{{3, -4}}));
  std::istringstream in;
  std::ostringstream out;
  const auto display = display::makeHeadlessDisplay(in, out);
  // SendMessageA needs an attached display even here, though window 1 was never created on it: the
  // erase goes to the painter of the context in the WPARAM.
  system_calls::AttachDisplay(display.get());
  EXPECT_EQ(
      SendMessageA(system_calls::WindowHandle(1), WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(&context), 0),
      1);
  // With no context there is nothing to erase, so the answer is 0 and the painter's count stays at
  // 1.
  EXPECT_EQ(SendMessageA(system_calls::WindowHandle(1), WM_ICONERASEBKGND, 0, 0), 0);
  EXPECT_EQ(painter.erased, 1);
  // Detached while the local display still exists; later tests would otherwise reach a destroyed
  // one.
  system_calls::AttachDisplay(nullptr);
}

TEST(Resources, DialogTemplatesAreFoundByNumber) {
  const DialogTemplate* const found = system_calls::FindDialogTemplate(43);
  ASSERT_NE(found, nullptr);
  EXPECT_STREQ(found->caption, "Dialog");
  // Asserted and not just expected, since the next line indexes the first item.
  ASSERT_EQ(found->items.size(), 1u);
  EXPECT_EQ(found->items[0].id, 7);
  // Number 42 belongs to an icon: a lookup for one kind of resource does not find another kind.
  EXPECT_EQ(system_calls::FindDialogTemplate(42), nullptr);
}

TEST(Messages, CommandWordsPackAndUnpack) {
  const WPARAM packed = MAKEWPARAM(1005, BN_CLICKED);
  EXPECT_EQ(LOWORD(packed), 1005);
  EXPECT_EQ(HIWORD(packed), BN_CLICKED);
  // Packs to 0xBEEF0001; the high word's top bit is set, so a sign-extended result would not
  // compare equal.
  EXPECT_EQ(HIWORD(MAKEWPARAM(1, 0xBEEF)), 0xBEEF);
}

}  // namespace
