// The test helpers' own guard: a wait that never ends fails the test and returns instead of hanging.
#include "tests/support/qt_widgets.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <chrono>
#include <functional>
#include <memory>
#include <ostream>

#include "display/qt/qt_display.h"

namespace display::testing {
namespace {

using namespace std::chrono_literals;

// Short, yet long enough for the window to be shown first under the sanitizers.
constexpr std::chrono::milliseconds kShortLimit = 500ms;

// One way to get stuck, with the failure the test expects from it.
struct HangCase {
  const char* name;
  // Blocks on the display and, but for the watchdog, never returns.
  std::function<void(Display&, Handle window)> wait;
  // A part of the failure's text is enough for the match.
  const char* failure;
};

// GoogleTest finds this by argument lookup and shows the case's name instead of the struct's
// bytes.
void PrintTo(const HangCase& c, std::ostream* out) {
  *out << c.name;
}

class WatchdogTest : public ::testing::TestWithParam<HangCase> {
 protected:
  void SetUp() override {
    display_ = makeQtDisplay();
    WindowParams window;
    window.name = "HangForm";
    window.className = "THangForm";
    window.frame = {0, 0, 200, 100};
    window_ = display_->createWindow(window);
    ControlParams button;
    button.kind = ControlKind::Button;
    button.name = "bBox";
    button.bounds = {8, 8, 100, 25};
    const Handle box = display_->createControl(window_, button);
    // The box stays open inside the click, as no case dismisses it; a click on bBox therefore
    // blocks whoever made it.
    display_->setClickHandler(box,
                              [this] { display_->showMessageBox("t", "never closed", MessageKind::Error); });
  }

  std::unique_ptr<Display> display_;
  Handle window_ = kNoHandle;
};

TEST_P(WatchdogTest, EndsTheWaitWithAFailureNamingIt) {
  const HangCase& c = GetParam();
  // Exactly one non-fatal failure must come out of the block, so a second failure from a step or a
  // helper fails the test too. The watchdog lives only as long as the wait it guards.
  EXPECT_NONFATAL_FAILURE(
      {
        const Watchdog watchdog("the hang", kShortLimit);
        c.wait(*display_, window_);
      },
      c.failure);
  // Giving up must also tidy up: no box is left open and the window is hidden. The window still
  // exists here, because display_ lives until the fixture goes.
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_FALSE(findWidget("HangForm")->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Waits, WatchdogTest,
                         ::testing::Values(HangCase{"RunThatNoStepEnds",
                                                    [](Display& display, Handle window) {
                                                      // The empty step leaves the window open, so nothing
                                                      // but the watchdog ends this run.
                                                      whenShown("HangForm", [] {});
                                                      display.run(window);
                                                    },
                                                    "gave up after 500 ms waiting for the hang"},
                                           HangCase{"BoxLeftOpenInTheRun",
                                                    [](Display& display, Handle window) {
                                                      // The click does not return while its box is open,
                                                      // so two nested loops have to end here: the box's
                                                      // and the run's.
                                                      whenShown("HangForm", [] { clickButton("bBox"); });
                                                      display.run(window);
                                                    },
                                                    "gave up after 500 ms waiting for the hang"},
                                           HangCase{"BoxLeftOpenOutsideTheRun",
                                                    [](Display& display, Handle) {
                                                      // No run is going on, so the box's own loop is the
                                                      // only one to end.
                                                      display.showMessageBox("t", "never closed",
                                                                             MessageKind::Information);
                                                    },
                                                    "gave up after 500 ms waiting for the hang"},
                                           HangCase{"StepForAWindowThatIsNotThere",
                                                    [](Display& display, Handle window) {
                                                      // The step must be skipped: its own failure would
                                                      // come on top of the expected one, and only one is
                                                      // accepted.
                                                      whenShown("NoSuchForm",
                                                                [] { ADD_FAILURE() << "the step ran"; });
                                                      display.run(window);
                                                    },
                                                    "no window named NoSuchForm"}),
                         [](const ::testing::TestParamInfo<HangCase>& param) { return param.param.name; });

}  // namespace
}  // namespace display::testing
