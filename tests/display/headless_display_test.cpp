/*
 * Feeds a headless display a script of text commands and checks the JSON lines it writes back.
 * Start builds a fresh display with one window, a button and a list box; a test then sets its
 * handlers, calls Run, and reads what was written through Output. Handlers have to be set after
 * Start, because Start replaces the display they belong to, and they run inside Run while the
 * script is being read. The ready event takes index 0 of the output, so replies and events are
 * looked up from index 1.
 */
#include "display/headless/headless_display.h"

#include <gtest/gtest.h>

#include <ctime>

#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/clock_trace.h"

namespace display {
namespace {

using Json = nlohmann::json;

// One window with a button and a list box on a headless display fed with `script`.
class HeadlessTest : public ::testing::Test {
 protected:
  void Start(const std::string& script) {
    // Setting a new text does not reset a stream's state flags. A second Start in one test would
    // otherwise find the stream still at its end, and no command would be read.
    in_.clear();
    in_.str(script);
    display_ = makeHeadlessDisplay(in_, out_);
    // The rectangle is the outer frame: left 10, top 20, width 300, height 200. The client area is
    // smaller by the borders and the caption.
    window_ = display_->createWindow({"Main", "TMain", "Main caption", {10, 20, 300, 200}, 0xF0F0F0, {}});
    // The id 7 lets scripts address the button by number as well as by name. The caption ends in
    // the single Latin-1 byte E9, which has to come out as U+00E9 in the JSON.
    button_ = display_->createControl(
        window_, {ControlKind::Button, "Go", "TButton", 7, "Go \xE9", {1, 2, 75, 25}, 0, {}, 13});
    // The id 0 is shared with the window's reported id and does not address anything: "press 0" is
    // answered with "no control with id 0".
    list_ = display_->createControl(
        window_, {ControlKind::ListBox, "Lines", "TListBox", 0, "", {3, 40, 121, 97}, 1, {}, 13});
    display_->setCloseHandler(window_, [this] { ++closes_; });
  }

  int Run() { return display_->run(window_); }

  // Parses all that was written since out_ was last emptied. A line that is not valid JSON throws
  // here and so fails the test.
  std::vector<Json> Output() const {
    std::vector<Json> lines;
    std::istringstream text(out_.str());
    for (std::string line; std::getline(text, line);) {
      lines.push_back(Json::parse(line));
    }
    return lines;
  }

  // Both streams are declared before display_, so they are destroyed after the display that was
  // made on them.
  std::istringstream in_;
  std::ostringstream out_;
  std::unique_ptr<Display> display_;
  Handle window_ = kNoHandle;
  Handle button_ = kNoHandle;
  Handle list_ = kNoHandle;
  int closes_ = 0;
};

// The reply expected for a refused command. `command` is the line as echoed, blanks included,
// while `error` may quote just one word of it.
Json Error(const std::string& command, const std::string& error) {
  return {{"ok", false}, {"command", command}, {"error", error}};
}

TEST_F(HeadlessTest, ReportsControlsWithTheirGeometry) {
  Start("controls\n");
  EXPECT_EQ(Run(), 0);
  const std::vector<Json> out = Output();
  ASSERT_EQ(out.size(), 2U);
  EXPECT_EQ(out[0], (Json{{"event", "ready"}, {"window", "Main"}, {"caption", "Main caption"}}));
  const Json expected = Json::parse(R"([
    {"name":"Main","class":"TMain","kind":"window","id":0,"caption":"Main caption",
     "left":10,"top":20,"width":300,"height":200,"tabOrder":0},
    {"name":"Go","class":"TButton","kind":"button","id":7,"caption":"Go \u00e9",
     "left":1,"top":2,"width":75,"height":25,"tabOrder":0},
    {"name":"Lines","class":"TListBox","kind":"listbox","id":0,"caption":"",
     "left":3,"top":40,"width":121,"height":97,"tabOrder":1}])");
  // Comparing Json objects ignores the order of their keys, so the order needs the separate check
  // on the raw text below.
  EXPECT_EQ(out[1], (Json{{"reply", "controls"}, {"ok", true}, {"controls", expected}}));
  // Keys come in the documented order.
  EXPECT_EQ(out_.str().substr(0, out_.str().find('\n')),
            R"({"event":"ready","window":"Main","caption":"Main caption"})");
}

TEST_F(HeadlessTest, PressRunsTheHandlerAndReadShowsItsLines) {
  // The button is pressed once by name and once by id, and both replies name it Go. The press
  // after close is never taken: five lines are the ready event, two presses, one read and the
  // close.
  Start("press Go\npress 7\nread Lines\nclose\npress Go\n");
  display_->setClickHandler(button_, [this] { display_->addLine(list_, "tab\there \xFF"); });
  EXPECT_EQ(Run(), 0);
  const std::vector<Json> out = Output();
  ASSERT_EQ(out.size(), 5U);
  EXPECT_EQ(out[1], (Json{{"reply", "press"}, {"ok", true}, {"control", "Go"}}));
  EXPECT_EQ(out[2], (Json{{"reply", "press"}, {"ok", true}, {"control", "Go"}}));
  EXPECT_EQ(out[3], (Json{{"reply", "read"},
                          {"ok", true},
                          {"control", "Lines"},
                          {"lines", {"tab\there \u00ff", "tab\there \u00ff"}}}));
  EXPECT_EQ(out[4], (Json{{"reply", "close"}, {"ok", true}}));
  // The close command runs the close handler once; the end of the loop does not run it again.
  EXPECT_EQ(closes_, 1);
  // The list's lines can still be read after the loop has ended, since closing does not destroy
  // the window.
  EXPECT_EQ(display_->lines(list_).size(), 2U);
}

TEST_F(HeadlessTest, EveryBadCommandGetsAnErrorLineAndTheProgramGoesOn) {
  struct Case {
    std::string command;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"", "empty command"},
      {"  \t ", "empty command"},
      {"frobnicate", "unknown command frobnicate"},
      {"PRESS Go", "unknown command PRESS"},
      {"press", "press takes one control"},
      {"press Go Lines", "press takes one control"},
      {"read", "read takes one control"},
      {"controls all", "controls takes no argument"},
      {"dismiss now", "dismiss takes no argument"},
      {"close now", "close takes no argument"},
      {"press Nothing", "no control named Nothing"},
      {"press 99", "no control with id 99"},
      {"press 0", "no control with id 0"},
      {"press Lines", "Lines is not a button"},
      {"press Main", "Main is not a button"},
      {"read Go", "Go is not a list box"},
      {"read 7", "7 is not a list box"},
      {"dismiss", "no message box is open"},
  };
  // Each bad command is followed by a valid read, whose reply proves that the loop survived the
  // refusal.
  std::string script;
  for (const Case& c : cases) {
    script += c.command + "\nread Lines\n";
  }
  Start(script + "press Go\n");
  int clicks = 0;
  display_->setClickHandler(button_, [&clicks] { ++clicks; });
  EXPECT_EQ(Run(), 0);
  const std::vector<Json> out = Output();
  // The ready event, an error and a read reply for each case, and the last press: with 18 cases, 1
  // + 36 + 1 = 38 lines. Case i has its error at 1 + 2i and its read reply at 2 + 2i.
  ASSERT_EQ(out.size(), 1 + 2 * cases.size() + 1);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].command);
    EXPECT_EQ(out[1 + 2 * i], Error(cases[i].command, cases[i].error));
    EXPECT_EQ(out[2 + 2 * i]["reply"], "read");
  }
  EXPECT_EQ(out.back(), (Json{{"reply", "press"}, {"ok", true}, {"control", "Go"}}));
  // Just the valid press at the end counts, so refused lines such as "press Go Lines" did not
  // click the button on the way.
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(closes_, 1) << "end of input closes the window";
}

TEST_F(HeadlessTest, CarriageReturnsEndingCommandsAreDropped) {
  Start("read Lines\r\nbogus\r\n");
  Run();
  const std::vector<Json> out = Output();
  ASSERT_EQ(out.size(), 3U);
  EXPECT_EQ(out[1]["reply"], "read");
  // The echo shows that the carriage return is gone from the command itself and not merely skipped
  // when the word is matched.
  EXPECT_EQ(out[2], Error("bogus", "unknown command bogus"));
}

TEST_F(HeadlessTest, CommandBytesAreEchoedAsLatin1) {
  Start("caf\xE9\n");
  Run();
  // The lone byte E9 is not valid UTF-8, so it must be converted to the character U+00E9 before it
  // can stand in a JSON string.
  EXPECT_EQ(Output().at(1), Error("caf\u00e9", "unknown command caf\u00e9"));
}

// Lines of binary junk, NUL bytes and megabytes get an error line each; the next command is taken.
TEST_F(HeadlessTest, OverlongAndBinaryLinesAreRefusedAndTheProgramGoesOn) {
  // The length is given because a plain literal would end at the NUL: p, r, NUL, e, s, s, space,
  // G, o make 9 bytes.
  const std::string nul("pr\0ess Go", 9);
  const std::string junk = "\x01\x7F\x80\xFF\x1B[0m";
  Start(std::string(3 * 1024 * 1024, 'x') + "\n" + nul + "\n" + junk + "\nread Lines\n");
  EXPECT_EQ(Run(), 0);
  const std::vector<Json> out = Output();
  ASSERT_EQ(out.size(), 5U);
  EXPECT_EQ(out[1]["error"], "command longer than 65536 bytes");
  EXPECT_EQ(out[1]["command"].get<std::string>().size(), 65536U) << "the echo is cut at the limit";
  // The NUL does not split the word, but the space does, so the unknown command is the six bytes
  // up to the space. The message is 16 bytes of "unknown command " plus those 6, hence 22.
  EXPECT_EQ(out[2], Error(std::string("pr\0ess", 6) + " Go", std::string("unknown command pr\0ess", 22)));
  EXPECT_EQ(out[3], Error("\x01\x7F\u0080\u00ff\x1B[0m", "unknown command \x01\x7F\u0080\u00ff\x1B[0m"));
  EXPECT_EQ(out[4]["reply"], "read");
}

TEST_F(HeadlessTest, AMessageBoxWaitsForDismissAndRefusesPresses) {
  // The first press stays inside its handler while the box is open, and the following commands are
  // served meanwhile. Reading and listing still work then; a second press is refused.
  Start("press Go\npress Go\nread Lines\ncontrols\ndismiss\nread Lines\n");
  display_->setClickHandler(button_, [this] {
    display_->addLine(list_, "before");
    display_->showMessageBox("T\xEDtle", "a\tb\r\nc\xB5", MessageKind::Information);
    display_->addLine(list_, "after");
  });
  EXPECT_EQ(Run(), 0);
  const std::vector<Json> out = Output();
  ASSERT_EQ(out.size(), 8U);
  EXPECT_EQ(out[1], (Json{{"event", "message"},
                          {"kind", "information"},
                          {"title", "T\u00edtle"},
                          {"text", "a\tb\r\nc\u00b5"}}));
  EXPECT_EQ(out[2], Error("press Go", "a message box is open"));
  // Only the line added ahead of the box is there, as the handler is still waiting in
  // showMessageBox.
  EXPECT_EQ(out[3]["lines"], Json({"before"}));
  EXPECT_EQ(out[4]["reply"], "controls");
  EXPECT_EQ(out[5], (Json{{"reply", "dismiss"}, {"ok", true}}));
  // The reply to the press follows the reply to dismiss, because it is written when the handler
  // has returned.
  EXPECT_EQ(out[6], (Json{{"reply", "press"}, {"ok", true}, {"control", "Go"}}));
  EXPECT_EQ(out[7]["lines"], Json({"before", "after"}));
}

// A clock's reading as the clock hands it to the trace, at `ns` on the monotonic clock.
void ReadClockAt(long ns) {
  // The seconds are zero, so the traced `ns` equals the argument, as long as it stays below one
  // second.
  foundation::TraceClockReading(timespec{0, ns});
}

// The trace of a press: the readings since it began, or since its last box, written just before each
// box it shows; a box after no reading, and readings after the last box, write none.
TEST_F(HeadlessTest, APressWritesItsClockReadingsBeforeEachBoxItShows) {
  Start("press Go\ndismiss\ndismiss\npress Go\ndismiss\n");
  int presses = 0;
  display_->setClickHandler(button_, [this, &presses] {
    // The second press takes no reading before its box. It also shows that the reading at 4000,
    // left over from the first press, is not carried into the next one.
    if (++presses == 2) {
      display_->showMessageBox("t", "untimed", MessageKind::Information);
      return;
    }
    ReadClockAt(1000);
    ReadClockAt(2000);
    display_->showMessageBox("t", "report", MessageKind::Information);
    ReadClockAt(3000);
    display_->showMessageBox("t", "second", MessageKind::Information);
    ReadClockAt(4000);
  });
  EXPECT_EQ(Run(), 0);
  EXPECT_FALSE(foundation::ClockTraceOn()) << "the trace ends with the press";
  const std::vector<Json> out = Output();
  // Ready, trace, report, dismiss, trace, second, dismiss, press, then untimed, dismiss, press: 11
  // lines, with no trace ahead of the untimed box.
  ASSERT_EQ(out.size(), 11U);
  ASSERT_EQ(out[1]["event"], "trace");
  ASSERT_EQ(out[1]["readings"].size(), 2U);
  // The test chooses `ns` alone; the other members are measured while it runs, so they can only be
  // checked against bounds.
  for (const Json& reading : out[1]["readings"]) {
    EXPECT_GE(reading["doneNs"], reading["ns"]);
    EXPECT_GT(reading["cpuNs"], 0);
    EXPECT_GT(reading["faults"], 0);
    EXPECT_GE(reading["switches"], 0);
  }
  EXPECT_EQ(out[1]["readings"][0]["ns"], 1000);
  EXPECT_EQ(out[1]["readings"][1]["ns"], 2000);
  EXPECT_FALSE(out[1].contains("lost"));
  EXPECT_EQ(out[2]["text"], "report");
  EXPECT_EQ(out[3]["reply"], "dismiss");
  ASSERT_EQ(out[4]["event"], "trace");
  ASSERT_EQ(out[4]["readings"].size(), 1U);
  EXPECT_EQ(out[4]["readings"][0]["ns"], 3000);
  EXPECT_EQ(out[5]["text"], "second");
  EXPECT_EQ(out[7]["reply"], "press");
  EXPECT_EQ(out[8]["text"], "untimed");
  EXPECT_EQ(out[10]["reply"], "press");
  // The members in the documented order.
  const std::string text = out_.str();
  const std::string traceLine = text.substr(text.find("{\"event\":\"trace\""));
  EXPECT_TRUE(traceLine.starts_with(R"({"event":"trace","readings":[{"ns":1000,"doneNs":)")) << traceLine;
  EXPECT_NE(traceLine.find(R"(,"cpuNs":)"), std::string::npos);
}

TEST_F(HeadlessTest, ATraceBeyondItsCapacitySaysHowManyReadingsItLost) {
  Start("press Go\ndismiss\n");
  display_->setClickHandler(button_, [this] {
    // Three readings more than the trace holds: the capacity is kept, and the remaining 3 are
    // reported as `lost`, a member that is absent when nothing was dropped.
    for (std::size_t i = 0; i < foundation::kClockTraceCapacity + 3; ++i) {
      ReadClockAt(static_cast<long>(i));
    }
    display_->showMessageBox("t", "report", MessageKind::Information);
  });
  Run();
  const std::vector<Json> out = Output();
  ASSERT_GE(out.size(), 2U);
  ASSERT_EQ(out[1]["event"], "trace");
  EXPECT_EQ(out[1]["readings"].size(), foundation::kClockTraceCapacity);
  EXPECT_EQ(out[1]["lost"], 3);
}

// Readings outside a press (at start-up, in a key's handler) are no press's.
TEST_F(HeadlessTest, ReadingsOutsideAPressAreNotTraced) {
  Start("key enter\ndismiss\n");
  display_->setDialogKeyHandler(window_, [this](DialogKey) {
    ReadClockAt(1000);
    display_->showMessageBox("t", "box", MessageKind::Information);
  });
  // Taken before the loop starts, so no press is under way and no trace is on.
  ReadClockAt(500);
  Run();
  const std::vector<Json> out = Output();
  // Ready, message, dismiss and key: a trace line would make it five.
  ASSERT_EQ(out.size(), 4U);
  EXPECT_EQ(out[1]["event"], "message");
}

TEST_F(HeadlessTest, KeysGoToTheRunningWindowsDialogKeyHandler) {
  Start("key escape\nkey enter\nkey space\nkey\npress Go\nkey enter\ndismiss\nkey escape\n");
  std::vector<DialogKey> keys;
  display_->setDialogKeyHandler(window_, [&](DialogKey key) {
    keys.push_back(key);
    // The third key to arrive is the last Escape, since "key space", a bare "key" and the Enter
    // sent while the box is open do not reach the handler.
    if (keys.size() == 3) {
      throw std::runtime_error("the key handler failed");
    }
  });
  display_->setClickHandler(button_,
                            [this] { display_->showMessageBox("t", "box", MessageKind::Information); });
  std::vector<std::string> errors;
  display_->setUnhandledExceptionHandler([&](std::exception_ptr) { errors.push_back("caught"); });
  Run();
  const std::vector<Json> out = Output();
  ASSERT_EQ(out.size(), 10U);
  EXPECT_EQ(out[1], (Json{{"reply", "key"}, {"ok", true}}));
  EXPECT_EQ(out[2], (Json{{"reply", "key"}, {"ok", true}}));
  EXPECT_EQ(out[3], Error("key space", "no key named space"));
  EXPECT_EQ(out[4], Error("key", "key takes one control"));
  EXPECT_EQ(out[5]["event"], "message");
  EXPECT_EQ(out[6], Error("key enter", "a message box is open"));
  EXPECT_EQ(out[7]["reply"], "dismiss");
  EXPECT_EQ(out[8]["reply"], "press");
  // The key is answered as handled although its handler threw; the exception goes to the unhandled
  // handler instead.
  EXPECT_EQ(out[9]["reply"], "key");
  EXPECT_EQ(keys, (std::vector<DialogKey>{DialogKey::Escape, DialogKey::Enter, DialogKey::Escape}));
  EXPECT_EQ(errors, std::vector<std::string>{"caught"});
}

TEST_F(HeadlessTest, ErrorBoxesSayTheirKind) {
  Start("press Go\ndismiss\n");
  display_->setClickHandler(button_, [this] { display_->showMessageBox("t", "x", MessageKind::Error); });
  Run();
  EXPECT_EQ(Output().at(1)["kind"], "error");
}

// Each way of ending while a handler's box is open ends the loop once the handler returns; a box shown
// after that closes at once.
TEST_F(HeadlessTest, EndingWhileABoxIsOpenLetsTheHandlerFinish) {
  for (const std::string script : {"press Go\n", "press Go\nclose\n"}) {
    SCOPED_TRACE(script);
    // The fixture is shared by both passes and Start does not reset the count or the output, so
    // each pass clears them itself.
    closes_ = 0;
    out_.str("");
    Start(script);
    int finished = 0;
    display_->setClickHandler(button_, [this, &finished] {
      display_->showMessageBox("t", "first", MessageKind::Information);
      display_->showMessageBox("t", "second", MessageKind::Information);
      ++finished;
    });
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(closes_, 1);
    const std::vector<Json> out = Output();
    // The close script also gets a reply to its close command, so the number of lines differs
    // between the passes and the last two are found from the end.
    ASSERT_GE(out.size(), 4U);
    EXPECT_EQ(out[1]["text"], "first");
    EXPECT_EQ(out[out.size() - 2]["text"], "second");
    EXPECT_EQ(out.back()["reply"], "press");
  }
}

TEST_F(HeadlessTest, ExceptionsFromHandlersGoToTheUnhandledHandler) {
  Start("press Go\npress Go\n");
  display_->setClickHandler(button_, [] { throw std::runtime_error("boom"); });
  std::vector<std::string> caught;
  display_->setUnhandledExceptionHandler([&caught](std::exception_ptr error) {
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      caught.emplace_back(e.what());
    }
  });
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(caught, (std::vector<std::string>{"boom", "boom"}));
  const std::vector<Json> out = Output();
  // Both presses are answered after their handler threw, so one exception neither ends the loop
  // nor swallows the reply.
  ASSERT_EQ(out.size(), 3U);
  EXPECT_EQ(out[2]["reply"], "press");
}

TEST_F(HeadlessTest, WithoutAnUnhandledHandlerExceptionsGoToStandardError) {
  Start("press Go\nread Lines\n");
  // An int carries no message, so the generic text is expected for it; the exception from the
  // close handler, run at the end of input, is reported with its own text.
  display_->setClickHandler(button_, [] { throw 42; });
  display_->setCloseHandler(window_, [] { throw std::runtime_error("closing"); });
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(Run(), 0);
  const std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("unhandled exception\n"), std::string::npos);
  EXPECT_NE(errors.find("closing"), std::string::npos);
  EXPECT_EQ(Output().size(), 3U);
}

TEST_F(HeadlessTest, QuitEndsTheLoopWithoutClosing) {
  Start("press Go\nread Lines\n");
  display_->setClickHandler(button_, [this] { display_->quit(); });
  EXPECT_EQ(Run(), 0);
  // The ready event and the reply to the press that called quit; the read after it is never taken.
  EXPECT_EQ(Output().size(), 2U);
  EXPECT_EQ(closes_, 0);
}

TEST_F(HeadlessTest, DestroyRemovesAWindowWithItsControls) {
  Start("controls\npress Go\n");
  display_->destroy(button_);
  // A handle that was never given out is ignored.
  display_->destroy(12345);
  EXPECT_EQ(Run(), 0);
  std::vector<Json> out = Output();
  ASSERT_EQ(out.size(), 3U);
  // The window and the list box remain.
  EXPECT_EQ(out[1]["controls"].size(), 2U);
  EXPECT_EQ(out[2], Error("press Go", "no control named Go"));
  display_->destroy(window_);
  // The list box went with its window, so its old handle gives no lines.
  EXPECT_TRUE(display_->lines(list_).empty());
  EXPECT_EQ(display_->run(window_), 1) << "no such window";
}

TEST_F(HeadlessTest, ClientAreaIsTheFrameLessBorderAndCaption) {
  Start("");
  const Size client = display_->clientSize(window_);
  EXPECT_EQ(client.width, 300 - 2 * kFrameBorder);
  EXPECT_EQ(client.height, 200 - 2 * kFrameBorder - kCaptionHeight);
  EXPECT_FALSE(display_->isMinimized(window_));
}

TEST_F(HeadlessTest, WindowSizedByItsClientAreaGetsTheFrameAround) {
  Start("controls\n");
  // With Extent::Client the 230 by 437 is the area inside the frame, so the reported window is
  // larger by two borders each way and by the caption in height.
  WindowParams params{"Dialog", "#32770", "Dialog caption", {0, 0, 230, 437}, 0xF0F0F0, {}, Extent::Client};
  const Handle dialog = display_->createWindow(params);
  const Size client = display_->clientSize(dialog);
  EXPECT_EQ(client.width, 230);
  EXPECT_EQ(client.height, 437);
  EXPECT_EQ(Run(), 0);
  const std::vector<Json> out = Output();
  const Json& controls = out.at(1).at("controls");
  // The listing covers both windows, although only the first one is being run: three entries from
  // Start, then the dialog at index 3.
  ASSERT_EQ(controls.size(), 4U);
  EXPECT_EQ(controls[3].at("name"), "Dialog");
  EXPECT_EQ(controls[3].at("width"), 230 + 2 * kFrameBorder);
  EXPECT_EQ(controls[3].at("height"), 437 + 2 * kFrameBorder + kCaptionHeight);
}

TEST_F(HeadlessTest, FontMetricsAreFixedAndScaleWithTheHeight) {
  Start("");
  struct Case {
    int height;
    Size expected;
  };
  // The sign of the height does not matter, and sizes scale from 6 by 13 at height 11. Height 8
  // gives 8 * 6 / 11 = 4.36 and 8 * 13 / 11 = 9.45, hence 4 by 9; height 0 gives an empty size.
  const Case cases[] = {{-11, {6, 13}}, {11, {6, 13}}, {-22, {12, 26}}, {-8, {4, 9}}, {0, {0, 0}}};
  for (const Case& c : cases) {
    Font font;
    font.height = c.height;
    const Size size = display_->averageCharSize(font);
    EXPECT_EQ(size.width, c.expected.width) << c.height;
    EXPECT_EQ(size.height, c.expected.height) << c.height;
  }
}

}  // namespace
}  // namespace display
