/*
 * Loads forms from text descriptions and checks both the refusals and the resulting objects, then
 * drives a complete form with scripted commands. The loading tests register a description under a
 * class name, construct a TProbeForm with that same name and call Load(), which fills the fields
 * named in Publish. The session tests pass a script to RunSession and compare the JSON lines that
 * come back, the first of them the ready event. Application, ExitCode and
 * TTestForm::LinesAtDestroy are shared by the whole process, so each session has to end before the
 * next test starts one.
 */
#include "components/form.h"

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "components/application.h"
#include "components/exceptions.h"
#include "components/form_description.h"
#include "test_form.h"
#include "tests/support/allocation_failure.h"
#include "tests/support/form_session.h"

namespace {

using nlohmann::json;
using support::RunSession;

// A form class whose description each test registers under its own class name.
class TProbeForm : public TForm {
 public:
  // Construction does not load anything: the tests call Load() afterwards. A virtual call made
  // from the TForm constructor would not reach the Publish override below.
  TProbeForm(TComponent* Owner, std::string_view className) : TForm(Owner, className) {}

  // Both stay null until Load() binds the parts of the same name. The parts belong to the form, so
  // nothing here deletes them.
  TButton* bGo = nullptr;
  TListBox* ListBox1 = nullptr;
  int clicks = 0;

 protected:
  // The strings are the names a description must use. A part whose class does not match its field
  // is refused, and so is a description that leaves one of these fields unfilled; a part with no
  // field here, such as Extra further down, is accepted.
  void Publish(FormBinder& binder) override {
    binder.Part("bGo", bGo);
    binder.Part("ListBox1", ListBox1);
    // The lambda holds a bare pointer to the form, so it must not be called after the form is
    // gone. It ignores the sender, which lets several buttons share it.
    binder.Handler("GoClick", [this](TObject*) { ++clicks; });
  }
};

// Lets unique_ptr release a form through the library's Free instead of a plain delete.
struct FreeComponent {
  void operator()(TObject* object) const noexcept { Free(object); }
};
using ProbePtr = std::unique_ptr<TProbeForm, FreeComponent>;

// Puts a real class name in place of each CLASS, so "form Probe: CLASS" becomes "form Probe:
// TProbe0". The search resumes where the name was inserted, so a className that itself contains
// CLASS would make the loop run forever.
std::string WithClass(std::string text, const std::string& className) {
  for (std::size_t at = text.find("CLASS"); at != std::string::npos; at = text.find("CLASS", at)) {
    text.replace(at, 5, className);
  }
  return text;
}

// Registers `text` as the description of `className` and loads a form of it.
std::string LoadError(const std::string& className, const std::string& text) {
  // Declared before the form, so the description is registered during Load() and outlasts the form
  // on every way out.
  const FormDescriptionRegistration registration("probe.form", text);
  ProbePtr form(new TProbeForm(nullptr, className));
  try {
    form->Load();
  } catch (const Exception& error) {
    // Copies the text, because the exception is destroyed when the handler ends.
    return std::string(error.Message().View());
  }
  // Matches none of the expected messages, so a description that loads by mistake shows up as a
  // failed comparison.
  return "no error";
}

TEST(FormLoad, RefusesWhatItCannotBuildNamingFileLineAndCulprit) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"form Probe: CLASS\n  Colr = clRed\nend\n", "probe.form:2: Probe: CLASS: unknown property Colr"},
      {"form Probe: CLASS\n  TabOrder = 1\nend\n", "probe.form:2: Probe: CLASS: unknown property TabOrder"},
      {"form Probe: CLASS\n  Color = clPink\nend\n",
       "probe.form:2: Probe: CLASS: Color: unknown colour clPink (known: clBtnFace, clWindow, clWindowText, "
       "clBlack, "
       "clWhite)"},
      {"form Probe: CLASS\n  Font.Charset = GREEK_CHARSET\nend\n",
       "probe.form:2: Probe: CLASS: Font.Charset: unknown charset GREEK_CHARSET (known: DEFAULT_CHARSET, "
       "ANSI_CHARSET)"},
      {"form Probe: CLASS\n  Font.Style = [fsBold, fsShadow]\nend\n",
       "probe.form:2: Probe: CLASS: Font.Style: unknown style fsShadow (known: fsBold, fsItalic, "
       "fsUnderline, "
       "fsStrikeOut)"},
      {"form Probe: CLASS\n  Font.Style = fsBold\nend\n",
       "probe.form:2: Probe: CLASS: Font.Style: a set is wanted, not a name"},
      {"form Probe: CLASS\n  Width = 'wide'\nend\n",
       "probe.form:2: Probe: CLASS: Width: a number is wanted, not a text"},
      {"form Probe: CLASS\n  Height = -1\nend\n",
       "probe.form:2: Probe: CLASS: Height: -1 is outside 0 to 2147483647"},
      {"form Probe: CLASS\n  Left = 2147483648\nend\n",
       "probe.form:2: Probe: CLASS: Left: 2147483648 is outside -2147483648 to 2147483647"},
      {"form Probe: CLASS\n  Caption = Title\nend\n",
       "probe.form:2: Probe: CLASS: Caption: a text is wanted, not a name"},
      {"form Probe: CLASS\n  OldCreateOrder = Maybe\nend\n",
       "probe.form:2: Probe: CLASS: OldCreateOrder: unknown value Maybe (True or False)"},
      {"form Probe: CLASS\n  OnDestroy = FormDestroy\nend\n",
       "probe.form:2: Probe: CLASS: OnDestroy: unknown handler FormDestroy: CLASS has no handler of that "
       "name"},
      {"form Probe: CLASS\n  OnDestroy = 'GoClick'\nend\n",
       "probe.form:2: Probe: CLASS: OnDestroy: a name is wanted, not a text"},
      {"form Probe: CLASS\n  part bGo: TEdit\n  end\nend\n",
       "probe.form:2: part bGo: unknown class TEdit (known: TButton, TListBox)"},
      {"form Probe: CLASS\n  part bGo: TButton\n    Text = 'x'\n  end\nend\n",
       "probe.form:3: bGo: TButton: unknown property Text"},
      {"form Probe: CLASS\n  part bGo: TButton\n    OnClick = Missing\n  end\nend\n",
       "probe.form:3: bGo: TButton: OnClick: unknown handler Missing: CLASS has no handler of that name"},
      {"form Probe: CLASS\n  part bGo: TButton\n    part inner: TButton\n    end\n  end\nend\n",
       "probe.form:3: bGo: TButton: holds part inner; only forms hold parts"},
      {"form Probe: CLASS\n  part bGo: TListBox\n  end\nend\n",
       "probe.form:2: bGo: TListBox: the field bGo of CLASS does not hold a TListBox"},
      {"form Probe: CLASS\n  part ListBox1: TListBox\n    Sorted = True\n  end\nend\n",
       "probe.form:3: ListBox1: TListBox: Sorted: only False is accepted: list boxes keep their lines in the "
       "order "
       "added"},
      {"form Probe: CLASS\n  part ListBox1: TListBox\n    ItemHeight = 0\n  end\nend\n",
       "probe.form:3: ListBox1: TListBox: ItemHeight: 0 is outside 1 to 255"},
      {"form Probe: CLASS\n  part ListBox1: TListBox\n    OnClick = GoClick\n  end\nend\n",
       "probe.form:3: ListBox1: TListBox: unknown property OnClick"},
      {"form Probe: CLASS\n  part bGo: TButton\n  end\nend\n",
       "probe.form:1: Probe: CLASS: no part fills the field ListBox1 of CLASS"},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A fresh class name for each case keeps it apart from the descriptions registered by earlier
    // cases. The same name goes into the text and the expected error.
    const std::string className = "TProbe" + std::to_string(index++);
    EXPECT_EQ(LoadError(className, WithClass(c.text, className)), WithClass(c.error, className));
  }
}

TEST(FormLoad, BindsPartsAndHandlersAndKeepsDefaults) {
  const FormDescriptionRegistration registration("probe.form",
                                                 "form Probe: TProbeBound\n"
                                                 "  Font.Name = 'Courier'\n"
                                                 "  Font.Style = [fsItalic]\n"
                                                 "  part bGo: TButton\n"
                                                 "    Font.Height = -20\n"
                                                 "    OnClick = GoClick\n"
                                                 "  end\n"
                                                 "  part ListBox1: TListBox\n"
                                                 "  end\n"
                                                 "  part Extra: TButton\n"
                                                 "    OnClick = GoClick\n"
                                                 "  end\n"
                                                 "end\n");
  // The display receives both streams by reference, so they are declared outside the inner block
  // and live until Run() has returned.
  std::istringstream in;
  std::ostringstream out;
  Application->Initialize(display::makeHeadlessDisplay(in, out));
  {
    // The form is made directly and not through CreateForm, so this pointer owns it and the block
    // destroys it before Run().
    ProbePtr form(new TProbeForm(nullptr, "TProbeBound"));
    form->Load();
    EXPECT_EQ(form->Name, "Probe");
    // The description gives no size, so this and the height are the defaults.
    EXPECT_EQ(form->Width, 320);
    EXPECT_EQ(form->Height, 240);
    ASSERT_NE(form->bGo, nullptr);
    ASSERT_NE(form->ListBox1, nullptr);
    EXPECT_EQ(form->bGo->Owner(), form.get());
    // bGo, ListBox1 and Extra: a part is created even when no field is bound to it.
    EXPECT_EQ(form->ComponentCount(), 3);
    EXPECT_EQ(form->bGo->Width, 75);
    EXPECT_EQ(form->bGo->Height, 25);
    // The part's description sets only Font.Height; the name and the italic style come from the
    // form's font.
    EXPECT_EQ(form->bGo->Font.Name, "Courier");
    EXPECT_TRUE(form->bGo->Font.Italic);
    EXPECT_EQ(form->bGo->Font.Height, -20);
    EXPECT_EQ(form->ListBox1->Width, 121);
    EXPECT_EQ(form->ListBox1->Height, 97);
    EXPECT_EQ(form->ListBox1->ItemHeight, 16);
    // Neither the form nor the list box sets a font height, so the default remains, untouched by
    // the -20 of bGo.
    EXPECT_EQ(form->ListBox1->Font.Height, -11);
    EXPECT_NE(form->Handle(), display::kNoHandle);
    form->bGo->Click();
    // Components are numbered in the order of the description, so index 2 is Extra. The count of 2
    // below shows that both buttons reach the one handler.
    dynamic_cast<TButton*>(form->Components(2))->Click();
    EXPECT_EQ(form->clicks, 2);
    // A form loads once; a second call is an error and not a reload.
    EXPECT_THROW(form->Load(), Exception);
  }
  // The input is empty and no form came from CreateForm, so there is no command to carry out.
  Application->Run();
}

// The form is never loaded, so the list box has no window. Adding a line needs one and raises an
// error naming the list box, while Clear and Update must be harmless without it.
TEST(FormLoad, ListBoxLinesNeedTheWindow) {
  ProbePtr form(new TProbeForm(nullptr, "TProbeNoWindow"));
  TListBox* const listBox = new TListBox(form.get());
  listBox->Name = "Lonely";
  try {
    listBox->Items.Add("x");
    // FAIL returns from the test, so the checks after the handler run only when Add has raised.
    FAIL() << "no error";
  } catch (const Exception& error) {
    EXPECT_EQ(error.Message(), "list box Lonely has no window yet");
  }
  EXPECT_NO_THROW(listBox->Clear());
  EXPECT_NO_THROW(listBox->Update());
}

class TestFormSession : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both values outlive a test, so they are reset here. No list can hold -1 lines, so any other
    // value later proves that the destroy handler ran.
    ExitCode = 0;
    TTestForm::LinesAtDestroy = -1;
  }
  // Set by RunSession once the form exists; a prepare callback may use it.
  TTestForm* form_ = nullptr;
};

TEST_F(TestFormSession, ControlsReportTheDescriptionsGeometryAndCaptions) {
  const std::vector<json> out = RunSession("controls\n", form_);
  ASSERT_EQ(out.size(), 2U);
  EXPECT_EQ(out[0], (json{{"event", "ready"}, {"window", "TestForm"}, {"caption", "Test: it's a form"}}));
  // The form comes first, then its parts. Spare shows the default list box size, 121 by 97.
  // Objects compare by key, so the order of the members in this text does not matter.
  const json expected = json::parse(R"js([
    {"name":"TestForm","class":"TTestForm","kind":"window","id":0,"caption":"Test: it's a form",
     "left":100,"top":50,"width":300,"height":400,"tabOrder":0},
    {"name":"bAdd","class":"TButton","kind":"button","id":0,"caption":"bAdd (one line)",
     "left":16,"top":16,"width":185,"height":25,"tabOrder":0
},
    {"name":"bFail","class":"TButton","kind":"button","id":0,"caption":"bFail",
     "left":16,"top":48,"width":75,"height":25,"tabOrder":1},
    {"name":"bShow","class":"TButton","kind":"button","id":0,"caption":"bShow",
     "left":100,"top":48,"width":75,"height":25,"tabOrder":2},
    {"name":"ListBox1","class":"TListBox","kind":"listbox","id":0,"caption":"",
     "left":8,"top":88,"width":217,"height":297,"tabOrder":3},
    {"name":"Spare","class":"TListBox","kind":"listbox","id":0,"caption":"",
     "left":0,"top":0,"width":121,"height":97,"tabOrder":0}])js");
  EXPECT_EQ(out[1], (json{{"reply", "controls"}, {"ok", true}, {"controls", expected}}));
}

TEST_F(TestFormSession, APressRunsItsHandlerAndReadShowsTheLines) {
  const std::vector<json> out =
      RunSession("press bAdd\npress bAdd\nread ListBox1\nread Spare\nclose\n", form_);
  // The ready event, two press replies, two read replies and the close reply; asserted because the
  // indexes below rely on it.
  ASSERT_EQ(out.size(), 6U);
  EXPECT_EQ(out[1], (json{{"reply", "press"}, {"ok", true}, {"control", "bAdd"}}));
  EXPECT_EQ(
      out[3],
      (json{{"reply", "read"}, {"ok", true}, {"control", "ListBox1"}, {"lines", {"line 1", "line 2"}}}));
  EXPECT_EQ(out[4]["lines"], json::array());
  EXPECT_EQ(out[5], (json{{"reply", "close"}, {"ok", true}}));
  EXPECT_EQ(TTestForm::LinesAtDestroy, 2) << "OnDestroy runs while the form is whole";
  EXPECT_EQ(ExitCode, 0);
  // The session must leave Application as it was before Initialize, or the next test could not
  // start its own.
  EXPECT_EQ(Application->MainForm(), nullptr);
  EXPECT_FALSE(Application->Initialized());
}

// The display keeps the lines in memory of its own; when it has none for a line, the list box raises the
// library's out-of-memory error like every other allocation of the library.
TEST_F(TestFormSession, ALineWithoutMemoryRaisesTheLibrarysOutOfMemoryError) {
  RunSession("close\n", form_, [this] {
    TListBox& list = *form_->ListBox1;
    // Clear empties the list after a successful Add, so each run starts alike. The bound of 1
    // keeps the check from passing without a single failed allocation.
    EXPECT_GE(allocation::FailEachAllocation([&] {
                list.Items.Add("a line too long to be kept inside its string");
                list.Clear();
              }),
              1);
    // A line that could not be stored must not be counted either.
    EXPECT_EQ(list.Items.Count(), 0);
  });
}

TEST_F(TestFormSession, ProtocolErrorsLeaveTheProgramRunning) {
  // The script opens with a blank line, which counts as a command and gets the first error.
  const std::vector<json> out =
      RunSession("\nfrobnicate\npress Nothing\npress ListBox1\ndismiss\npress bAdd\nread ListBox1\n", form_);
  ASSERT_EQ(out.size(), 8U);
  const char* const errors[] = {"empty command", "unknown command frobnicate", "no control named Nothing",
                                "ListBox1 is not a button", "no message box is open"};
  // out[0] is the ready event, so error i is in out[1 + i]; the press and read replies follow at 6
  // and 7.
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(out[1 + i]["ok"], false);
    EXPECT_EQ(out[1 + i]["error"], errors[i]);
  }
  EXPECT_EQ(out[7]["lines"], json({"line 1"}));
}

}  // namespace
