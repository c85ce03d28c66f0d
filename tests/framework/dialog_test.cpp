// Dialogs, message maps and the application through the headless display.
#include "framework/dialog.h"

#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "display/headless/headless_display.h"
#include "framework/application.h"
#include "framework/controls.h"
#include "framework/exceptions.h"
#include "framework/heap.h"
#include "framework/root_object.h"
#include "system/display_connection.h"
#include "system/messages.h"
#include "test_application.h"
#include "tests/support/allocation_failure.h"
#include "tests/support/fixed_output.h"

namespace framework {
namespace {

// A dialog whose buttons 10, 12 and 13 count a press, raise an error and raise a silent abort. The
// public fields steer it from the test and record what ran.
class TestDialog : public Dialog {
 public:
  TestDialog() : Dialog(kTestDialog) {}

  int presses = 0;
  int basePresses = 0;
  int initialisations = 0;
  // This flag and endInInit are read in OnInitDialog, so a test sets them before DoModal or
  // Create.
  bool failInit = false;
  bool endInInit = false;
  ListBox list;

  // What a press does besides counting.
  std::function<void()> onPress;

  // The count goes up before the hook runs, so a press is counted even if onPress raises.
  void OnPress() {
    ++presses;
    if (onPress) {
      onPress();
    }
  }
  void OnFail() { throw std::runtime_error("the handler failed"); }
  void OnAbort() { throw SilentAbort(); }

 protected:
  bool OnInitDialog() override {
    Dialog::OnInitDialog();
    // Counted before either flag is looked at, so an initialisation that raises still shows as
    // having run.
    ++initialisations;
    if (failInit) {
      throw std::runtime_error("no init");
    }
    if (endInInit) {
      // 42 differs from IDOK, IDCANCEL and the -1 of a failed start, so a test can tell that this
      // very value came back from DoModal.
      EndDialog(42);
    }
    return true;
  }
  void DoDataExchange(DataExchange* exchange) override { BindControl(exchange, 11, list); }
  // The entries and the map are static because the caller gets a pointer that must stay valid
  // after the return. The link to Dialog's map is what makes inherited commands work: a press of 1
  // has no entry here and still ends the run with IDOK.
  const MessageMap* GetMessageMap() const override {
    static const MessageMapEntry entries[] = {RouteButtonClicked(10, &TestDialog::OnPress),
                                              RouteButtonClicked(12, &TestDialog::OnFail),
                                              RouteButtonClicked(13, &TestDialog::OnAbort)};
    static const MessageMap map{Dialog::ClassMessageMap(), entries};
    return &map;
  }
};

// Connects the test application to a headless display for the test's time.
class FrameworkDialog : public testing::Test {
 protected:
  // The display works on the fixture's own streams. They are members so that they outlive both the
  // dialog in the test body and the connection, which TearDown ends.
  void Connect(const std::string& script) {
    in_.str(script);
    testApplication.Connect(display::makeHeadlessDisplay(in_, out_));
  }
  void TearDown() override { testApplication.Disconnect(); }

  // Parses a copy of the whole output, one JSON value a line, so it can be called repeatedly and
  // sees everything written so far. A line that is not JSON raises and fails the test.
  std::vector<nlohmann::json> Output() const {
    std::vector<nlohmann::json> lines;
    std::istringstream text(out_.str());
    for (std::string line; std::getline(text, line);) {
      lines.push_back(nlohmann::json::parse(line));
    }
    return lines;
  }
  std::vector<nlohmann::json> Messages() const {
    std::vector<nlohmann::json> messages;
    for (const nlohmann::json& line : Output()) {
      // The default "" lets lines without an event, such as replies to commands, be passed over
      // instead of raising.
      if (line.value("event", "") == "message") {
        messages.push_back(line);
      }
    }
    return messages;
  }

  std::istringstream in_;
  std::ostringstream out_;
};

TEST_F(FrameworkDialog, ModalRunHandlesPressesUntilClosed) {
  Connect("controls\npress 10\npress 10\nclose\n");
  TestDialog dialog;
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(dialog.presses, 2);
  EXPECT_EQ(dialog.initialisations, 1);
  EXPECT_EQ(dialog.GetSafeHwnd(), nullptr) << "the window is gone";
  const std::vector<nlohmann::json> out = Output();
  // One line with the caption comes first, then one for each of the four commands.
  ASSERT_EQ(out.size(), 5u);
  EXPECT_EQ(out[0].at("caption"), "Test dialog");
  const nlohmann::json& controls = out[1].at("controls");
  ASSERT_EQ(controls.size(), 6u);
  // Template units in pixels, with the headless display's 6 by 13 font.
  EXPECT_EQ(controls[0].at("left"), 15);
  EXPECT_EQ(controls[0].at("top"), 33);
  EXPECT_EQ(controls[0].at("width"), 180 + 2 * display::kFrameBorder);
  EXPECT_EQ(controls[1].at("class"), "LISTBOX");
  EXPECT_EQ(controls[1].at("top"), 65);
  EXPECT_EQ(controls[2].at("caption"), "Press");
  EXPECT_EQ(controls[2].at("width"), 75);
  // A vertical template unit is an eighth of the font's height: 14 units make 14 * 13 / 8 = 22.75,
  // rounded to 23. Across, a unit is a quarter of the width, so 50 units make 75.
  EXPECT_EQ(controls[2].at("height"), 23);
}

TEST_F(FrameworkDialog, OkEndsTheRunWithIdOk) {
  Connect("press 1\ncontrols\n");
  TestDialog dialog;
  EXPECT_EQ(dialog.DoModal(), IDOK);
  const std::vector<nlohmann::json> out = Output();
  // A loop that went on would also answer "controls" and leave a third line.
  ASSERT_EQ(out.size(), 2u) << "the loop ended at the press";
}

TEST_F(FrameworkDialog, EscapeCancelsAndEnterConfirms) {
  struct Case {
    const char* script;
    INT_PTR result;
  };
  for (const Case& c : {Case{"key escape\ncontrols\n", IDCANCEL}, Case{"key enter\ncontrols\n", IDOK}}) {
    // Each round needs a display of its own and an empty out_; otherwise the second round's count
    // would include the lines of the first.
    testApplication.Disconnect();
    out_.str("");
    Connect(c.script);
    TestDialog dialog;
    EXPECT_EQ(dialog.DoModal(), c.result) << c.script;
    EXPECT_EQ(Output().size(), 2u) << "the loop ended at the key: " << out_.str();
  }
}

TEST_F(FrameworkDialog, BindingMakesTheObjectStandForTheControl) {
  Connect("");
  TestDialog dialog;
  // Create makes the window without running a loop, so an empty script will do, and the test
  // itself has to destroy the window at the end.
  ASSERT_TRUE(dialog.Create());
  EXPECT_EQ(dialog.list.GetSafeHwnd(), dialog.GetDlgItem(11));
  EXPECT_NE(dialog.list.GetSafeHwnd(), nullptr);
  EXPECT_EQ(dialog.GetDlgItem(99), nullptr);
  SendMessageA(dialog.list.GetSafeHwnd(), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("line"));
  // The line is read back from the display by the list's handle, which shows that the message
  // reached the real control and not just the object.
  EXPECT_EQ(testApplication.Display().lines(system_calls::DisplayHandle(dialog.list.GetSafeHwnd())),
            std::vector<std::string>{"line"});
  dialog.DestroyWindow();
}

// The blocks a handler releases go back to the framework's heap at once, and the chunks it emptied
// go back to the system once its message is handled, not before: the next tree of the same press
// takes them again.
TEST_F(FrameworkDialog, ChunksAHandlerEmptiesGoBackToTheSystemWhenItIsDone) {
  if (!heap::kManaged) {
    GTEST_SKIP() << "built with VANTREL_FRAMEWORK_HEAP=OFF";
  }
  Connect("press 10\nclose\n");
  TestDialog dialog;
  std::size_t spareInTheHandler = 0;
  dialog.onPress = [&spareInTheHandler] {
    // Some chunks' worth of objects.
    std::vector<std::unique_ptr<RootObject>> objects;
    for (int i = 0; i < 30000; ++i) {
      objects.push_back(std::make_unique<RootObject>());
    }
    // The objects must go before the next line counts. Left to the vector's destructor, they would
    // be released only after the count was taken.
    objects.clear();
    spareInTheHandler = heap::InUse().spareChunks;
  };
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(dialog.presses, 1);
  EXPECT_GE(spareInTheHandler, 2u);
  EXPECT_EQ(heap::InUse().spareChunks, 0u);
}

// What a handler raises stops at the dispatch: reported, and the dialog goes on.
TEST_F(FrameworkDialog, ExceptionsThatLeaveAHandlerAreReportedAndTheRunGoesOn) {
  // The error of button 12 opens a message that "dismiss" answers. Button 13 aborts silently and
  // needs no answer, and the press of 10 then proves that the loop still runs.
  Connect("press 12\ndismiss\npress 13\npress 10\nclose\n");
  TestDialog dialog;
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(dialog.presses, 1);
  const std::vector<nlohmann::json> messages = Messages();
  ASSERT_EQ(messages.size(), 1u) << "a silent abort shows nothing";
  EXPECT_EQ(messages[0].at("kind"), "error");
  EXPECT_EQ(messages[0].at("text"), "the handler failed");
  EXPECT_EQ(messages[0].at("title"), std::string(testApplication.Name().View()));
}

TEST_F(FrameworkDialog, InitialisationThatRaisesEndsTheRunBeforeItStarts) {
  Connect("");
  TestDialog dialog;
  dialog.failInit = true;
  EXPECT_EQ(dialog.DoModal(), -1);
  EXPECT_EQ(dialog.GetSafeHwnd(), nullptr);
  const std::vector<nlohmann::json> out = Output();
  // The error message is the only output: no line for the dialog's window comes before or after
  // it.
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].at("text"), "no init");
}

TEST_F(FrameworkDialog, DialogEndedDuringInitialisationRunsNoLoop) {
  Connect("controls\n");
  TestDialog dialog;
  dialog.endInInit = true;
  EXPECT_EQ(dialog.DoModal(), 42);
  // The "controls" command stays unanswered, since the run ends before a loop takes it.
  EXPECT_TRUE(Output().empty());
}

TEST_F(FrameworkDialog, MissingTemplateMakesNoWindow) {
  Connect("");
  class Missing : public Dialog {
   public:
    Missing() : Dialog(4711) {}
  } dialog;
  EXPECT_EQ(dialog.DoModal(), -1);
}

// A command the dialog's maps do not take goes to the application's; the derived class's entries come
// before its base's.
TEST_F(FrameworkDialog, CommandsGoToTheDialogsMapsThenTheApplications) {
  Connect("");
  TestDialog dialog;
  ASSERT_TRUE(dialog.Create());
  // The application object is shared by the tests, so the count is reset before the commands are
  // sent.
  testApplication.seventySevens = 0;
  // Of the four commands, only the two with the code BN_CLICKED, which is 0, reach a handler: 77
  // in the application's map and 10 in the dialog's. The same ids with codes 1 and 5 are left
  // alone.
  dialog.SendMessage(WM_COMMAND, MAKEWPARAM(77, 0));
  dialog.SendMessage(WM_COMMAND, MAKEWPARAM(77, BN_CLICKED + 1));
  dialog.SendMessage(WM_COMMAND, MAKEWPARAM(10, BN_CLICKED));
  dialog.SendMessage(WM_COMMAND, MAKEWPARAM(10, 5));
  EXPECT_EQ(testApplication.seventySevens, 1);
  EXPECT_EQ(dialog.presses, 1);
  EXPECT_THROW(dialog.SendMessage(WM_COMMAND, MAKEWPARAM(12, BN_CLICKED)), std::runtime_error)
      << "SendMessage hands what the handler raises to its caller";
  EXPECT_EQ(dialog.SendMessage(WM_QUERYDRAGICON), 0) << "no handler: the default";
  dialog.DestroyWindow();
}

struct ReportCase {
  const char* what;
  std::exception_ptr error;
  const char* text;  // none: nothing shown
};

// Reporting shows constant texts for the lack of memory and for unknown exceptions: it needs no memory.
TEST(FrameworkApplication, ReportingAnExceptionShowsItsTextOrNothing) {
  std::istringstream in;
  support::FixedOutput output;
  std::ostream out(&output);
  testApplication.Connect(display::makeHeadlessDisplay(in, out));
  // The exceptions are made before the counting starts, because make_exception_ptr may itself
  // allocate.
  const ReportCase cases[] = {
      {"silent abort", std::make_exception_ptr(SilentAbort()), nullptr},
      {"out of memory", std::make_exception_ptr(OutOfMemory()), "Out of memory."},
      {"bad_alloc", std::make_exception_ptr(std::bad_alloc()), "Out of memory."},
      {"runtime_error", std::make_exception_ptr(std::runtime_error("broken")), "broken"},
      {"int", std::make_exception_ptr(42), "An exception of unknown type was raised."},
  };
  std::size_t shown = 0;
  for (const ReportCase& c : cases) {
    {
      const long before = allocation::Count();
      // Makes the first allocation in this block fail, so reporting that asked for memory would be
      // noticed. The block ends before Lines(), since parsing the output needs memory again.
      allocation::FailNth failure(1);
      testApplication.ReportException(c.error);
      EXPECT_FALSE(failure.Failed()) << c.what << " needed memory";
      EXPECT_EQ(allocation::Count(), before) << c.what;
    }
    const std::vector<nlohmann::json> messages = output.Lines();
    if (c.text == nullptr) {
      EXPECT_EQ(messages.size(), shown) << c.what;
      continue;
    }
    // The output gathers the messages of the earlier cases, so the expected number grows by one
    // with each case that shows text: 0 after the silent abort, then 1, 2, 3 and 4.
    ASSERT_EQ(messages.size(), ++shown) << c.what;
    EXPECT_EQ(messages.back().at("text"), c.text) << c.what;
    EXPECT_EQ(messages.back().at("kind"), "error") << c.what;
  }
  testApplication.Disconnect();
}

// The main routine: a start-up that returns false ends the program at once; one that returns true runs
// the main window's loop.
TEST_F(FrameworkDialog, MainRoutineRunsTheLoopOnlyWhenTheStartUpSaysSo) {
  TestDialog* shown = nullptr;
  testApplication.onInitInstance = [&] {
    // Made with new because the dialog must live on after the start-up returns, while the main
    // loop runs; the test deletes it later.
    shown = new TestDialog;
    shown->Create();
    testApplication.SetMainWindow(shown);
    return true;
  };
  std::istringstream in("press 10\nclose\n");
  std::ostringstream out;
  EXPECT_EQ(ApplicationMain(display::makeHeadlessDisplay(in, out)), 0);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->presses, 1);
  EXPECT_NE(out.str().find("\"reply\":\"close\""), std::string::npos) << out.str();
  delete shown;
  // Deleting the main window must also clear the application's pointer to it, or the next run
  // would start with a dangling one.
  EXPECT_EQ(testApplication.GetMainWindow(), nullptr);

  bool started = false;
  testApplication.onInitInstance = [&] {
    started = true;
    return false;
  };
  std::istringstream none("controls\n");
  std::ostringstream quiet;
  EXPECT_EQ(ApplicationMain(display::makeHeadlessDisplay(none, quiet)), 0);
  EXPECT_TRUE(started);
  EXPECT_TRUE(quiet.str().empty()) << "no message loop ran";

  // An error in the start-up is shown on the display and turned into exit code 1 instead of
  // leaving ApplicationMain.
  testApplication.onInitInstance = []() -> bool { throw std::runtime_error("no start"); };
  std::ostringstream failing;
  std::istringstream nothing;
  EXPECT_EQ(ApplicationMain(display::makeHeadlessDisplay(nothing, failing)), 1);
  EXPECT_NE(failing.str().find("no start"), std::string::npos);
  // With the raising start-up removed, the 1 below can only come from the lack of a display. It
  // also leaves the shared application without a hook for later tests.
  testApplication.onInitInstance = nullptr;
  EXPECT_EQ(ApplicationMain(nullptr), 1);
}

}  // namespace
}  // namespace framework
