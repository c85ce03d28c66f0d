// The dialog through the headless display: its layout from template 102, its icon, the minimised
// painting, the routing of its messages, the release of a tree left behind, the program's start-up, and
// allocations that fail in the middle of a press.
#include <cstdlib>
#include <ctime>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "display/headless/headless_display.h"
#include "framework/application.h"
#include "framework/exceptions.h"
#include "kestle/application.h"
#include "kestle/dialog_peer.h"
#include "system/messages.h"
#include "tests/support/allocation_failure.h"
#include "tests/support/dialog_session.h"
#include "tests/support/fixed_output.h"
#include "tests/support/frozen_calendar.h"
#include "tests/support/protocol_lines.h"
#include "tests/support/recording_display.h"
#include "tests/support/twin_run.h"
#include "tree_model.h"

namespace {

struct ControlCase {
  int id;
  const char* kind;
  const char* caption;
  int left, top, width, height, tabOrder;
};

// Dialog units in pixels with the headless display's 6 by 13 font: x * 6 / 4 and y * 13 / 8, rounded
// half away from zero.
TEST(KestleDialog, LayoutFollowsTemplate102InDialogUnits) {
  support::DialogSession session("controls\nclose\n");
  session.Run();
  const std::vector<nlohmann::json> replies = session.Replies("controls");
  ASSERT_EQ(replies.size(), 1u);
  const nlohmann::json& controls = replies[0].at("controls");
  ASSERT_EQ(controls.size(), 4u);
  const nlohmann::json& window = controls[0];
  EXPECT_EQ(window.at("caption"), "Kestle: Vantrel_OOP");
  EXPECT_EQ(window.at("left"), 0);
  EXPECT_EQ(window.at("top"), 0);
  // 153 x 269 units of client area, in the headless frame.
  EXPECT_EQ(window.at("width"), 230 + 2 * display::kFrameBorder);
  EXPECT_EQ(window.at("height"), 437 + 2 * display::kFrameBorder + display::kCaptionHeight);
  const ControlCase expected[] = {{1003, "listbox", "", 9, 104, 210, 322, 0},
                                  {1005, "button", "bCreateTree (100 Entries)", 35, 24, 158, 23, 1},
                                  {1006, "button", "bBenchCreate (1 Mio Calls)", 33, 55, 158, 23, 2}};
  for (std::size_t i = 0; i < 3; ++i) {
    const ControlCase& c = expected[i];
    const nlohmann::json& control = controls[i + 1];
    EXPECT_EQ(control.at("id"), c.id);
    EXPECT_EQ(control.at("kind"), c.kind) << c.id;
    EXPECT_EQ(control.at("caption"), c.caption) << c.id;
    EXPECT_EQ(control.at("left"), c.left) << c.id;
    EXPECT_EQ(control.at("top"), c.top) << c.id;
    EXPECT_EQ(control.at("width"), c.width) << c.id;
    EXPECT_EQ(control.at("height"), c.height) << c.id;
    EXPECT_EQ(control.at("tabOrder"), c.tabOrder) << c.id;
  }
  const std::vector<nlohmann::json> ready = session.Events("ready");
  ASSERT_EQ(ready.size(), 1u);
  EXPECT_EQ(ready[0].at("caption"), "Kestle: Vantrel_OOP");
}

TEST(KestleDialog, BindsTheListBoxAndBothButtons) {
  support::DialogSession session;
  CVantrelDlgPeer peer(session.Dialog());
  EXPECT_EQ(peer.ListBox(), session.Dialog().GetDlgItem(1003));
  EXPECT_EQ(peer.CreateTreeButton(), session.Dialog().GetDlgItem(1005));
  EXPECT_EQ(peer.BenchCreateButton(), session.Dialog().GetDlgItem(1006));
  EXPECT_NE(peer.ListBox(), nullptr);
  EXPECT_NE(peer.CreateTreeButton(), peer.BenchCreateButton());
}

TEST(KestleDialog, LinesStayInTheOrderAdded) {
  support::DialogSession session;
  for (const char* line : {"b", "a", "c", ""}) {
    session.Dialog().AddLine(line);
  }
  EXPECT_EQ(session.ListLines(), (std::vector<std::string>{"b", "a", "c", ""}));
}

// Initialisation sets icon 128 twice, big and small; the icon file holds nine pictures.
TEST(KestleDialog, InitialisationSetsTheIconOfResource128) {
  std::istringstream in;
  std::ostringstream out;
  auto display = std::make_unique<support::RecordingDisplay>(display::makeHeadlessDisplay(in, out));
  support::RecordingDisplay& recording = *display;
  support::DialogSession session(std::move(display));
  CVantrelDlgPeer peer(session.Dialog());
  ASSERT_NE(peer.Icon(), nullptr);
  EXPECT_EQ(peer.Icon(), framework::GetApplication()->LoadIcon(128));
  const auto& icons = recording.IconsSet();
  ASSERT_EQ(icons.size(), 2u);
  for (const support::RecordingDisplay::IconSet& icon : icons) {
    EXPECT_EQ(icon.window, session.WindowHandle());
    ASSERT_GE(icon.imageFile.size(), 6u);
    EXPECT_EQ(icon.imageFile[2], 1) << "an icon file";
    EXPECT_EQ(icon.imageFile[4], 9) << "nine pictures";
  }
  // The drag icon is the same.
  EXPECT_EQ(session.Dialog().SendMessage(WM_QUERYDRAGICON), reinterpret_cast<LRESULT>(peer.Icon()));
}

struct PaintCase {
  int client;
  int at;
};

class KestlePaint : public testing::TestWithParam<PaintCase> {};

// A 32-pixel icon centred by (width - 32 + 1) / 2, the division truncating toward zero.
TEST_P(KestlePaint, MinimisedDialogDrawsItsIconCentredOnTheErasedClientArea) {
  std::istringstream in;
  std::ostringstream out;
  auto display = std::make_unique<support::RecordingDisplay>(display::makeHeadlessDisplay(in, out));
  support::RecordingDisplay& recording = *display;
  support::DialogSession session(std::move(display));
  recording.Minimise({GetParam().client, GetParam().client});
  support::RecordingPainter painter;
  recording.Paint(session.WindowHandle(), painter);
  EXPECT_EQ(painter.erased, 1);
  ASSERT_EQ(painter.icons.size(), 1u);
  EXPECT_EQ(painter.icons[0].x, GetParam().at);
  EXPECT_EQ(painter.icons[0].y, GetParam().at);
}

INSTANTIATE_TEST_SUITE_P(Clients, KestlePaint,
                         testing::Values(PaintCase{36, 2}, PaintCase{33, 1}, PaintCase{30, 0},
                                         PaintCase{32, 0}, PaintCase{29, -1}, PaintCase{28, -1},
                                         PaintCase{0, -15}),
                         [](const testing::TestParamInfo<PaintCase>& param) {
                           return "Client" + std::to_string(param.param.client);
                         });

TEST(KestleDialog, NormalDialogLeavesPaintingToTheFramework) {
  std::istringstream in;
  std::ostringstream out;
  auto display = std::make_unique<support::RecordingDisplay>(display::makeHeadlessDisplay(in, out));
  support::RecordingDisplay& recording = *display;
  support::DialogSession session(std::move(display));
  support::RecordingPainter painter;
  recording.Paint(session.WindowHandle(), painter);
  EXPECT_EQ(painter.erased, 0);
  EXPECT_TRUE(painter.icons.empty());
}

// Each button's click reaches its handler through the message map; other ids reach neither.
TEST(KestleDialog, MessageMapRoutesEachButtonToItsHandler) {
  support::DialogSession session("dismiss\n");
  CVantrelDlg& dialog = session.Dialog();
  dialog.AddLine("before");
  dialog.SendMessage(WM_COMMAND, MAKEWPARAM(1007, BN_CLICKED));
  dialog.SendMessage(WM_COMMAND, MAKEWPARAM(1005, 1));
  EXPECT_EQ(session.ListLines(), std::vector<std::string>{"before"});
  EXPECT_TRUE(session.Events("message").empty());

  dialog.SendMessage(WM_COMMAND, MAKEWPARAM(1005, BN_CLICKED));
  const std::vector<std::string> listing = session.ListLines();
  ASSERT_GE(listing.size(), 101u);
  EXPECT_EQ(listing[0], "C: (LIST)");
  EXPECT_TRUE(session.Events("message").empty());

  dialog.SendMessage(WM_COMMAND, MAKEWPARAM(1006, BN_CLICKED));
  EXPECT_EQ(session.ListLines().size(), 40u);
  ASSERT_EQ(session.Events("message").size(), 1u);
  EXPECT_EQ(session.Events("message")[0].at("text").get<std::string>().rfind("Time:\t\t", 0), 0u);
}

// A tree is left behind only when a handler was abandoned; closing the dialog then releases it.
TEST(KestleDialog, ClosingWithATreeHeldReleasesIt) {
  const long before = allocation::Live();
  {
    support::DialogSession session("close\n");
    CVantrelDlgPeer peer(session.Dialog());
    peer.FillTree(1000);
    EXPECT_GT(allocation::Live(), before + 1000);
    EXPECT_EQ(session.Run(), IDCANCEL);
  }
  EXPECT_EQ(allocation::Live(), before);
}

TEST(KestleDialog, TheDialogsResultChangesNothing) {
  for (const char* script : {"close\n", ""}) {
    support::DialogSession session(script);
    EXPECT_EQ(session.Run(), IDCANCEL) << script;
  }
  support::DialogSession ok;
  ok.Dialog().SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED));
  EXPECT_EQ(ok.Run(), IDOK);
}

// The program's own start-up: the dialog runs modally, and the program ends when it is closed, without
// a message loop of its own.
TEST(KestleDialog, StartUpRunsTheDialogModallyAndEndsWhenItCloses) {
  std::istringstream in("press 1005\nread 1003\nclose\n");
  std::ostringstream out;
  EXPECT_EQ(framework::ApplicationMain(display::makeHeadlessDisplay(in, out)), 0);
  EXPECT_FALSE(framework::GetApplication()->Connected());
  EXPECT_EQ(framework::GetApplication()->GetMainWindow(), nullptr);
  std::vector<nlohmann::json> lines;
  std::istringstream text(out.str());
  for (std::string line; std::getline(text, line);) {
    lines.push_back(nlohmann::json::parse(line));
  }
  ASSERT_EQ(lines.size(), 4u) << out.str();
  EXPECT_EQ(lines[0].at("event"), "ready");
  EXPECT_EQ(lines[1].at("reply"), "press");
  EXPECT_EQ(support::ReadLines(lines[2]).at(0), "C: (LIST)");
  EXPECT_EQ(lines[3].at("reply"), "close");
}

// The application's help command goes to the framework's help handler.
TEST(KestleDialog, HelpCommandReachesTheFrameworksHelp) {
  support::DialogSession session("dismiss\n");
  session.Dialog().SendMessage(WM_COMMAND, MAKEWPARAM(framework::ID_HELP, 0));
  const std::vector<nlohmann::json> messages = session.Events("message");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].at("text"), "No help is available.");
}

// Each allocation of a 100-entry press is made to fail in turn, the press coming through the display's
// click as the user's does: the framework reports the lack of memory in its error box, the next press
// lists the whole tree, and nothing is leaked once the dialog is gone.
TEST(KestleDialog, EachFailedAllocationOfAPressIsReportedAndTheNextPressWorks) {
  const std::time_t second = 1700004000;
  const calendar::Freeze frozen(second);
  const std::vector<std::string> expected = FillModel(static_cast<unsigned>(second), 100).listing;
  const long live = allocation::Live();
  long reported = 0;
  long linesLost = 0;
  {
    std::istringstream in;
    support::FixedOutput output;
    std::ostream out(&output);
    auto display = std::make_unique<support::RecordingDisplay>(display::makeHeadlessDisplay(in, out));
    support::RecordingDisplay& recording = *display;
    support::DialogSession session(std::move(display));
    const display::Handle button = session.ControlHandle(1005);
    recording.Click(button);
    for (long nth = 1;; ++nth) {
      bool failed = false;
      {
        allocation::FailNth failure(nth);
        recording.Click(button);
        failed = failure.Failed();
      }
      if (!failed) {
        break;
      }
      const std::vector<nlohmann::json> events = output.Lines();
      if (static_cast<long>(events.size()) == reported + 1) {
        ++reported;
        EXPECT_EQ(events.back().at("kind"), "error") << nth;
        EXPECT_EQ(events.back().at("text"), "Out of memory.") << nth;
      } else {
        // The list box could not take a line: it says so to the sender, who does not look.
        ++linesLost;
        EXPECT_EQ(session.ListLines().size(), expected.size() - 1) << "allocation " << nth;
      }
      recording.Click(button);
      ASSERT_EQ(session.ListLines(), expected) << "after allocation " << nth << " failed";
    }
  }
  EXPECT_GT(reported, 300);
  EXPECT_EQ(allocation::Live(), live);
  RecordProperty("reported", static_cast<int>(reported));
  RecordProperty("linesLost", static_cast<int>(linesLost));
}

// The headless twin that the build makes, as the runner starts it.
TEST(KestleDialog, HeadlessTwinListsATreeAndEndsWhenClosed) {
  const char* buildDir = std::getenv("VANTREL_BUILD_DIR");
  if (buildDir == nullptr) {
    GTEST_SKIP() << "VANTREL_BUILD_DIR is not set";
  }
  const support::TwinRun run = support::RunTwin(buildDir, "kestle-oop", "press 1005\nread 1003\nclose\n");
  EXPECT_EQ(run.status, 0) << run.output;
  const std::vector<nlohmann::json>& lines = run.lines;
  ASSERT_EQ(lines.size(), 4u) << run.output;
  EXPECT_EQ(lines[0].at("caption"), "Kestle: Vantrel_OOP");
  const std::vector<std::string> listing = support::ReadLines(lines[2]);
  ASSERT_GE(listing.size(), 101u);
  EXPECT_EQ(listing[0], "C: (LIST)");
}

}  // namespace
