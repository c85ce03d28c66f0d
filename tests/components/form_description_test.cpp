/*
 * Checks the parser of form descriptions and the registry built on it. The parser tests feed text
 * straight to ParseFormDescription and compare either the resulting tree or the exact error
 * message. The registry test looks up descriptions registered by static objects before main, some
 * of them faulty on purpose, and shows that their errors come out at the lookup rather than at
 * registration.
 */
#include "components/form_description.h"

#include <gtest/gtest.h>

#include <string>

#include "components/exceptions.h"

namespace components::detail {
namespace {

// Returns the message for comparison, or "no error" when the text is accepted, so that a
// description wrongly let through shows up as an ordinary mismatch.
std::string ErrorOf(std::string_view text) {
  try {
    ParseFormDescription("case.form", text);
  } catch (const Exception& error) {
    return std::string(error.Message().View());
  }
  return "no error";
}

TEST(FormDescription, ReadsFormPartsAndEveryKindOfValue) {
  // The layout is uneven on purpose: extra blanks before the name, the colon set against the
  // class, a CRLF ending, a tab indent, and "=" with and without blanks around it. The tree must
  // come out as if it were written tidily.
  const ObjectNode form = ParseFormDescription("good.form",
                                               "# a comment\n"
                                               "\n"
                                               "form  VTForm :TVTForm\r\n"
                                               "  Left = -192\n"
                                               "\tCaption = 'it''s \xE9 = [x]'\n"
                                               "  Font.Style = [ fsBold ,fsItalic ]\n"
                                               "  Empty = []\n"
                                               "  Blank = ''\n"
                                               "  OnDestroy = FormDestroy\n"
                                               "  part bGo: TButton\n"
                                               "    Width=75\n"
                                               "  end\n"
                                               "  part ListBox1: TListBox\n"
                                               "  end\n"
                                               "end\n"
                                               "# trailing comment\n");
  EXPECT_EQ(form.name, "VTForm");
  EXPECT_EQ(form.className, "TVTForm");
  EXPECT_EQ(form.line, 3);
  // Width belongs to bGo and is not among the form's six.
  ASSERT_EQ(form.properties.size(), 6U);
  using Kind = PropertyValue::Kind;
  const PropertyNode& left = form.properties[0];
  EXPECT_EQ(left.name, "Left");
  EXPECT_EQ(left.line, 4);
  EXPECT_EQ(left.value.kind, Kind::Number);
  EXPECT_EQ(left.value.number, -192);
  EXPECT_EQ(form.properties[1].value.kind, Kind::Text);
  // A doubled quote stands for one, the byte E9 is kept as it is, and the "=" and brackets inside
  // the quotes have no meaning of their own.
  EXPECT_EQ(form.properties[1].value.text, "it's \xE9 = [x]");
  // A dotted name stays one string; the parser does not split it into an object and its property.
  EXPECT_EQ(form.properties[2].name, "Font.Style");
  EXPECT_EQ(form.properties[2].value.kind, Kind::Set);
  EXPECT_EQ(form.properties[2].value.set, (std::vector<std::string>{"fsBold", "fsItalic"}));
  EXPECT_EQ(form.properties[3].value.kind, Kind::Set);
  // An empty set is still a Set, just as '' below is still a Text, so neither is taken for a
  // missing value.
  EXPECT_TRUE(form.properties[3].value.set.empty());
  EXPECT_EQ(form.properties[4].value.kind, Kind::Text);
  EXPECT_EQ(form.properties[4].value.text, "");
  // A bare word keeps its spelling in text, as a quoted one does, and only the kind tells the two
  // apart.
  EXPECT_EQ(form.properties[5].value.kind, Kind::Name);
  EXPECT_EQ(form.properties[5].value.text, "FormDestroy");
  ASSERT_EQ(form.parts.size(), 2U);
  EXPECT_EQ(form.parts[0].name, "bGo");
  EXPECT_EQ(form.parts[0].className, "TButton");
  EXPECT_EQ(form.parts[0].line, 10);
  ASSERT_EQ(form.parts[0].properties.size(), 1U);
  EXPECT_EQ(form.parts[0].properties[0].value.number, 75);
  EXPECT_EQ(form.parts[1].name, "ListBox1");
  // A part needs no properties, but it still needs its own end.
  EXPECT_TRUE(form.parts[1].properties.empty());
}

TEST(FormDescription, NamesTheFileTheLineAndTheCulprit) {
  // A whole description and the whole message expected for it, in the form file:line: reason.
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"", "case.form:1: the description has no form: it begins with 'form NAME: CLASS'"},
      {"# only a comment\n", "case.form:1: the description has no form: it begins with 'form NAME: CLASS'"},
      {"Left = 1\n", "case.form:1: the description begins with 'form NAME: CLASS', not 'Left = 1'"},
      {"form F\nend\n", "case.form:1: cannot read 'form F': it is 'form NAME: CLASS'"},
      {"form F: 1T\nend\n", "case.form:1: cannot read 'form F: 1T': it is 'form NAME: CLASS'"},
      {"form F: T\n  part b:\n  end\nend\n", "case.form:2: cannot read 'part b:': it is 'part NAME: CLASS'"},
      {"form F: T\n  Left = 1\n", "case.form:1: form F has no end"},
      {"form F: T\n  part b: TButton\nend\n", "case.form:1: form F has no end"},
      {"form F: T\n  part b: TButton\n", "case.form:2: part b has no end"},
      {"form F: T\nend\nend\n", "case.form:3: text after the end of form F: 'end'"},
      {"form F: T\nend\nLeft = 1\n", "case.form:3: text after the end of form F: 'Left = 1'"},
      {"form F: T\n  form G: U\n  end\nend\n", "case.form:2: a form inside form F; parts begin with 'part'"},
      {"form F: T\n  Left 1\nend\n", "case.form:2: cannot read 'Left 1': a property is 'Name = value'"},
      {"form F: T\n  Font. = 1\nend\n",
       "case.form:2: cannot read 'Font. = 1': 'Font.' is not a property name"},
      {"form F: T\n  = 1\nend\n", "case.form:2: cannot read '= 1': '' is not a property name"},
      {"form F: T\n  Left =\nend\n", "case.form:2: Left has no value"},
      {"form F: T\n  Left = 1x\nend\n",
       "case.form:2: cannot read the value of Left, '1x': not a whole number"},
      {"form F: T\n  Left = -\nend\n", "case.form:2: cannot read the value of Left, '-': not a whole number"},
      {"form F: T\n  Left = 99999999999999999999\nend\n",
       "case.form:2: cannot read the value of Left, '99999999999999999999': the number is too large"},
      {"form F: T\n  Caption = 'open\nend\n",
       "case.form:2: cannot read the value of Caption, ''open': the text has no closing quote"},
      {"form F: T\n  Caption = 'a' 'b'\nend\n",
       "case.form:2: cannot read the value of Caption, ''a' 'b'': something follows the closing quote"},
      {"form F: T\n  Font.Style = [fsBold\nend\n",
       "case.form:2: cannot read the value of Font.Style, '[fsBold': a set ends with ']'"},
      {"form F: T\n  Font.Style = [fsBold,,fsItalic]\nend\n",
       "case.form:2: cannot read the value of Font.Style, '[fsBold,,fsItalic]': a set holds names separated "
       "by "
       "commas"},
      {"form F: T\n  Color = cl Red\nend\n",
       "case.form:2: cannot read the value of Color, 'cl Red': values are whole numbers, 'texts', names or "
       "[sets]"},
      {"form F: T\n  Left = 1\n  Left = 2\nend\n", "case.form:3: Left of F is set twice (first at line 2)"},
      {"form F: T\n  part b: TButton\n  end\n  part b: TListBox\n  end\nend\n",
       "case.form:4: part b is named twice (first at line 2)"},
      {"form F: T\n  part F: TButton\n  end\nend\n", "case.form:2: part F has the name of its form"},
      {"end\n", "case.form:1: 'end' without a form or part to end"},
  };
  for (const Case& c : cases) {
    // All cases fail at the same source line, so the description is added to tell them apart.
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ErrorOf(c.text), c.error);
  }
}

// Registered as the build registers embedded descriptions: each is read when the program starts.
const FormDescriptionRegistration registrations[] = {
    {"once.form", "form Once: TOnceForm\nend\n"},
    {"broken.form", "form Broken: TBrokenForm\n  Left = wide\n  Left = 2\nend\n"},
    {"first.form", "form Twice: TTwiceForm\nend\n"},
    {"second.form", "\nform Twice: TTwiceForm\nend\n"},
    {"nameless.form", "garbage\n"},
};

// The counterpart of ErrorOf for the registry. The description found is ignored, as only the error
// matters here.
std::string LookupError(std::string_view className) {
  try {
    FindFormDescription(className);
  } catch (const Exception& error) {
    return std::string(error.Message().View());
  }
  return "no error";
}

TEST(FormDescriptionRegistry, FindsRegisteredDescriptionsAndKeepsTheirErrors) {
  // Found although other registered descriptions are faulty: one bad description does not spoil
  // the rest.
  const FormDescription& once = FindFormDescription("TOnceForm");
  EXPECT_EQ(once.fileName, "once.form");
  EXPECT_EQ(once.form.name, "Once");
  EXPECT_EQ(LookupError("TBrokenForm"), "broken.form:3: Left of Broken is set twice (first at line 2)");
  EXPECT_EQ(LookupError("TTwiceForm"),
            "second.form:2: class TTwiceForm is described twice (also in first.form)");
  // "garbage" gives no class to file the error under, so it is added to the message of a lookup
  // that finds nothing, where it may explain why the class is absent.
  EXPECT_EQ(
      LookupError("TNowhereForm"),
      "no form description for class TNowhereForm; a description could not be read: nameless.form:1: the "
      "description begins with 'form NAME: CLASS', not 'garbage'");
}

}  // namespace
}  // namespace components::detail
