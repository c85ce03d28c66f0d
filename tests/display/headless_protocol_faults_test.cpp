// The headless protocol where it used to break: commands taken by a message box's loop while the command
// that opened the box waits for its answer, lines at the length limit with a CR LF end, and an output
// that refuses the lines.
#include <gtest/gtest.h>

#include <cerrno>
#include <nlohmann/json.hpp>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "display/headless/headless_display.h"

namespace display {
namespace {

using Json = nlohmann::json;

std::vector<Json> Lines(const std::string& text) {
  std::vector<Json> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) {
    lines.push_back(Json::parse(line));
  }
  return lines;
}

// A window with a button known only by its id, whose click (and the window's Enter key) shows a box.
class BoxOpening : public testing::Test {
 protected:
  void Start(const std::string& script, std::ostream& out) {
    in_.str(script);
    display_ = makeHeadlessDisplay(in_, out, [this](int error) { failures_.push_back(error); });
    window_ = display_->createWindow({"Main", "TMain", "Main", {0, 0, 300, 200}, 0xF0F0F0, {}});
    const Handle button = display_->createControl(
        window_, {ControlKind::Button, "", "BUTTON", 9, "Go", {1, 2, 75, 25}, 0, {}, 13});
    list_ = display_->createControl(
        window_, {ControlKind::ListBox, "Lines", "LISTBOX", 11, "", {3, 40, 121, 97}, 1, {}, 13});
    display_->addLine(list_, "first");
    const auto showBox = [this] {
      ++boxes_;
      display_->showMessageBox("Title", "Report", MessageKind::Information);
    };
    display_->setClickHandler(button, showBox);
    display_->setDialogKeyHandler(window_, [showBox](DialogKey) { showBox(); });
  }

  std::istringstream in_;
  std::unique_ptr<Display> display_;
  Handle window_ = kNoHandle;
  Handle list_ = kNoHandle;
  int boxes_ = 0;
  std::vector<int> failures_;
};

Json Refusal(const std::string& command, const std::string& error) {
  return {{"ok", false}, {"command", command}, {"error", error}};
}

struct Opener {
  const char* command;
  Json reply;
};

void PrintTo(const Opener& opener, std::ostream* out) {
  *out << opener.command;
}

class CommandsInsideABox : public BoxOpening, public testing::WithParamInterface<Opener> {};

// The box's loop reads its commands into storage of its own, so the opener's reply names the control by
// the words that were sent, and every refusal inside the box quotes its own line.
TEST_P(CommandsInsideABox, LeaveTheWordsOfTheCommandThatOpenedIt) {
  std::ostringstream out;
  const std::string opener = GetParam().command;
  Start(opener + "\nread 11\ncontrols\nfrobnicate now\npress 9\nkey enter\ndismiss\nread Lines\n", out);
  EXPECT_EQ(display_->run(window_), 0);
  const std::vector<Json> lines = Lines(out.str());
  ASSERT_EQ(lines.size(), 10u) << out.str();
  EXPECT_EQ(lines[1].at("event"), "message");
  EXPECT_EQ(lines[2], (Json{{"reply", "read"}, {"ok", true}, {"control", "Lines"}, {"lines", {"first"}}}));
  EXPECT_EQ(lines[3].at("reply"), "controls");
  EXPECT_EQ(lines[4], Refusal("frobnicate now", "unknown command frobnicate"));
  EXPECT_EQ(lines[5], Refusal("press 9", "a message box is open"));
  EXPECT_EQ(lines[6], Refusal("key enter", "a message box is open"));
  EXPECT_EQ(lines[7], (Json{{"reply", "dismiss"}, {"ok", true}}));
  EXPECT_EQ(lines[8], GetParam().reply);
  EXPECT_EQ(lines[9].at("reply"), "read");
  EXPECT_EQ(boxes_, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Openers, CommandsInsideABox,
    testing::Values(Opener{"press 9", {{"reply", "press"}, {"ok", true}, {"control", "9"}}},
                    Opener{"press   9\t", {{"reply", "press"}, {"ok", true}, {"control", "9"}}},
                    Opener{"key enter", {{"reply", "key"}, {"ok", true}}}),
    [](const auto& test) { return std::to_string(test.index); });

struct LongLine {
  const char* name;
  std::string tail;    // after 65536 bytes of 'x'
  std::size_t echoed;  // the length of the quoted command
  bool refused;        // as too long, rather than as an unknown command
};

void PrintTo(const LongLine& line, std::ostream* out) {
  *out << line.name;
}

class LineAtTheLimit : public BoxOpening, public testing::WithParamInterface<LongLine> {};

// The limit counts the line as the command sees it: a CR of the line end is not part of it.
TEST_P(LineAtTheLimit, CountsTheLineWithoutItsCarriageReturn) {
  std::ostringstream out;
  Start(std::string(65536, 'x') + GetParam().tail + "read Lines\n", out);
  display_->run(window_);
  const std::vector<Json> lines = Lines(out.str());
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1].at("ok"), false);
  EXPECT_EQ(lines[1].at("command").get<std::string>().size(), GetParam().echoed);
  EXPECT_EQ(lines[1].at("error").get<std::string>().starts_with("command longer than"), GetParam().refused)
      << lines[1].at("error").get<std::string>().substr(0, 40);
  EXPECT_EQ(lines[2].at("reply"), "read") << "the next line is a command of its own";
}

INSTANTIATE_TEST_SUITE_P(Lines, LineAtTheLimit,
                         testing::Values(LongLine{"LineFeed", "\n", 65536, false},
                                         LongLine{"CarriageReturnLineFeed", "\r\n", 65536, false},
                                         LongLine{"ByteOver", "y\n", 65536, true},
                                         LongLine{"ByteOverWithCarriageReturn", "y\r\n", 65536, true},
                                         LongLine{"CarriageReturnInside", "\rx\n", 65536, true},
                                         LongLine{"TwoCarriageReturns", "\r\r\n", 65536, true}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(BoxOpening, ACarriageReturnAtTheLimitBeforeTheEndOfInputIsDropped) {
  std::ostringstream out;
  Start(std::string(65535, 'x') + "\r" + "\r", out);
  display_->run(window_);
  const std::vector<Json> lines = Lines(out.str());
  ASSERT_EQ(lines.size(), 2u);
  const std::string command = lines[1].at("command");
  EXPECT_EQ(command.size(), 65536u);
  EXPECT_EQ(command.back(), '\r') << "the CR before it is part of the line";
  EXPECT_TRUE(lines[1].at("error").get<std::string>().starts_with("unknown command"));
}

// Takes `room` bytes, then refuses every write as a full disk does.
class FullOutput : public std::streambuf {
 public:
  explicit FullOutput(std::size_t room) : room_(room) {}
  const std::string& Taken() const { return taken_; }

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) {
      return traits_type::not_eof(c);
    }
    if (taken_.size() == room_) {
      errno = ENOSPC;
      return traits_type::eof();
    }
    taken_ += traits_type::to_char_type(c);
    return c;
  }

 private:
  std::size_t room_;
  std::string taken_;
};

struct Refusing {
  const char* name;
  std::size_t room;
  int error;
  std::size_t inputTaken;  // bytes of the script read when the loop ends
};

void PrintTo(const Refusing& refusing, std::ostream* out) {
  *out << refusing.name;
}

class RefusingOutput : public BoxOpening, public testing::WithParamInterface<Refusing> {};

// Once a line does not go out, nobody reads the replies: the failure is reported once, with its cause,
// and the loop ends as at the end of input, without taking the commands still to come.
TEST_P(RefusingOutput, EndsTheLoopAndReportsTheCauseOnce) {
  FullOutput sink(GetParam().room);
  std::ostream out(&sink);
  Start("read Lines\npress 9\npress 9\nread Lines\n", out);
  EXPECT_EQ(display_->run(window_), 0);
  EXPECT_EQ(failures_, std::vector<int>{GetParam().error});
  EXPECT_LE(boxes_, 1) << "no command ran after the failure";
  EXPECT_EQ(in_.tellg(), static_cast<std::streamoff>(GetParam().inputTaken));
}

INSTANTIATE_TEST_SUITE_P(Outputs, RefusingOutput,
                         testing::Values(Refusing{"FullFromTheStart", 0, ENOSPC, 0},
                                         // The ready line (51 bytes) and the read reply (63) fit, the
                                         // event of the box that the press shows does not.
                                         Refusing{"FullAtTheBox", 120, ENOSPC, 19}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(BoxOpening, AStreamThatFailsWithoutACauseReportsAnInputOutputError) {
  std::ostringstream out;
  out.setstate(std::ios::badbit);
  Start("read Lines\n", out);
  display_->run(window_);
  EXPECT_EQ(failures_, std::vector<int>{EIO});
}

}  // namespace
}  // namespace display
