/*
 * Drives the global Application through scripted sessions: commands go in as lines of text, and
 * the events and replies come back as JSON objects that the tests compare. ExitCode, the title and
 * the static members of TTestForm outlive a test, so the fixture sets them before each one. The
 * last tests call Initialize, Run and ShowException directly, without a scripted form.
 */
#include "components/application.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <new>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <string>

#include "components/exceptions.h"
#include "components/form_description.h"
#include "test_form.h"
#include "tests/support/form_session.h"

namespace {

using nlohmann::json;
using support::RunSession;

class ApplicationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ExitCode = 0;
    // No count of lines can be -1, so a value found after a session was not left over from the
    // test before.
    TTestForm::LinesAtDestroy = -1;
    Application->Title = "Vantrel test";
  }
  void TearDown() override { Application->Title = savedTitle_; }
  TTestForm* form_ = nullptr;

 private:
  // Initialised when the fixture is constructed, which is before SetUp replaces the title, so
  // TearDown can put the earlier one back.
  String savedTitle_ = Application->Title;
};

// The title is the one SetUp sets, so this fits only tests that use the fixture.
json ErrorBox(const std::string& text) {
  return {{"event", "message"}, {"kind", "error"}, {"title", "Vantrel test"}, {"text", text}};
}

// A plain TEST, since the fixture's SetUp would overwrite the title under test. It also depends on
// other tests restoring the title they change.
TEST(ApplicationTitle, IsTheProgramsNameUnlessSet) {
  EXPECT_EQ(Application->Title, program_invocation_short_name);
}

// Each failure is shown in an error box with the full-stop rule, the handler stops where it failed,
// and the next press is handled as usual.
TEST_F(ApplicationTest, ExceptionsLeavingAHandlerAreShownAndTheProgramGoesOn) {
  struct Case {
    std::function<void()> raise;
    std::string shown;
  };
  // A full stop is added after a letter, but not after ".", "!" or ")" nor to an empty text. The
  // single byte E9 has to come out as the UTF-8 text "é". Exceptions from outside the component
  // library and a thrown int take the same path.
  const Case cases[] = {
      {[] { throw Exception("abc"); }, "abc."},
      {[] { throw Exception("abc."); }, "abc."},
      {[] { throw Exception("abc!"); }, "abc!"},
      {[] { throw Exception(""); }, ""},
      {[] { throw Exception("caf\xE9"); }, "caf\u00e9."},
      {[] { throw Exception("end)"); }, "end)"},
      {[] { throw EOutOfMemory(); }, "Out of memory."},
      {[] { throw std::bad_alloc(); }, "Out of memory."},
      {[] { throw std::runtime_error("standard"); }, "standard."},
      {[] { throw 42; }, "An exception of unknown type was raised."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    TTestForm::Failure = c.raise;
    const std::vector<json> out = RunSession("press bFail\ndismiss\npress bAdd\nread ListBox1\n", form_);
    // The opening event, the error box, then one reply for each of the four commands. The reply to
    // dismiss comes before that to bFail, because the press is not finished until its box is
    // closed.
    ASSERT_EQ(out.size(), 6U);
    EXPECT_EQ(out[1], ErrorBox(c.shown));
    EXPECT_EQ(out[2], (json{{"reply", "dismiss"}, {"ok", true}}));
    EXPECT_EQ(out[3], (json{{"reply", "press"}, {"ok", true}, {"control", "bFail"}}));
    EXPECT_EQ(out[4]["reply"], "press");
    // The line written before the throw stays, nothing from after it appears, and bAdd then adds
    // the second line.
    EXPECT_EQ(out[5]["lines"], json({"before the failure", "line 2"}));
    EXPECT_EQ(ExitCode, 0);
  }
}

TEST_F(ApplicationTest, EndOfInputWhileAnErrorBoxIsOpenEndsCleanly) {
  TTestForm::Failure = [] { throw Exception("stop"); };
  // The input ends without a dismiss, yet the press still gets its reply.
  const std::vector<json> out = RunSession("press bFail\n", form_);
  ASSERT_EQ(out.size(), 3U);
  EXPECT_EQ(out[1], ErrorBox("stop."));
  EXPECT_EQ(out[2]["reply"], "press");
  // Shows that the form was destroyed in the ordinary way, still holding the one line added before
  // the failure.
  EXPECT_EQ(TTestForm::LinesAtDestroy, 1);
  EXPECT_EQ(ExitCode, 0);
}

TEST_F(ApplicationTest, ExceptionsThatReachTheDisplayAreShownTheSameWay) {
  // The callback needs form_ to be set and runs before the first command, or "press Rogue" would
  // find no such control.
  const std::vector<json> out = RunSession("press Rogue\ndismiss\npress bAdd\n", form_, [this] {
    display::Display& screen = Application->Display();
    display::ControlParams params;
    params.name = "Rogue";
    const display::Handle rogue = screen.createControl(form_->Handle(), params);
    // The handler is given straight to the display, with no component in between to catch what it
    // throws.
    screen.setClickHandler(rogue, [] { throw std::logic_error("escaped"); });
  });
  ASSERT_EQ(out.size(), 5U);
  EXPECT_EQ(out[1], ErrorBox("escaped."));
  EXPECT_EQ(out[3]["control"], "Rogue");
  EXPECT_EQ(out[4]["control"], "bAdd");
}

TEST_F(ApplicationTest, AFormThatCannotLoadIsShownAndRunReturnsAtOnce) {
  class TBrokenForm : public TForm {
   public:
    explicit TBrokenForm(TComponent* Owner) : TForm(Owner, "TAppBrokenForm") {}
  };
  // Has to be registered before the session creates the form, whose constructor asks for the
  // description by class name. Colr stands on its second line, hence the ":2:" in the expected
  // message.
  const FormDescriptionRegistration registration("broken.form",
                                                 "form Broken: TAppBrokenForm\n  Colr = clRed\nend\n");
  TBrokenForm* broken = nullptr;
  const std::vector<json> out = RunSession("dismiss\ncontrols\n", broken);
  EXPECT_EQ(broken, nullptr);
  EXPECT_EQ(ExitCode, 1);
  ASSERT_EQ(out.size(), 2U) << "no ready event, and Run takes no command";
  EXPECT_EQ(out[0], ErrorBox("broken.form:2: Broken: TAppBrokenForm: unknown property Colr."));
  // The error box takes the dismiss; the "controls" line after it gets no answer.
  EXPECT_EQ(out[1], (json{{"reply", "dismiss"}, {"ok", true}}));
  EXPECT_FALSE(Application->Initialized());
}

TEST_F(ApplicationTest, InitializeTwiceIsRefusedAndAfterRunItIsAllowed) {
  // An empty input makes each Run below meet the end of input at once and return.
  std::istringstream in;
  std::ostringstream out;
  Application->Initialize(display::makeHeadlessDisplay(in, out));
  EXPECT_THROW(Application->Initialize(display::makeHeadlessDisplay(in, out)), Exception);
  Application->Run();
  EXPECT_FALSE(Application->Initialized());
  EXPECT_THROW(Application->Display(), Exception);
  // A null display is refused too, and the next call shows that the refusal leaves Application
  // usable.
  EXPECT_THROW(Application->Initialize(nullptr), Exception);
  Application->Initialize(display::makeHeadlessDisplay(in, out));
  EXPECT_TRUE(Application->Initialized());
  // Takes the display away again, which the test of errors without a display depends on.
  Application->Run();
}

TEST_F(ApplicationTest, WithoutADisplayErrorsGoToStandardError) {
  ::testing::internal::CaptureStderr();
  Application->ShowException(Exception("lost"));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Vantrel test: lost.\n");
}

}  // namespace
