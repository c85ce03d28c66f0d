// Form descriptions carried inside the program.
//
// A description is text, one form per text:
//
//   form VTForm: TVTForm            the form's name and class
//     Left = 192                    a property: Name = value
//     Caption = 'Ostra: Vantrel'    texts in single quotes, '' for a quote inside
//     Font.Style = []               sets in brackets, names separated by commas
//     OnDestroy = FormDestroy       events name a handler the form class offers
//     part bCreateTree: TButton     a part, with its own properties, up to its `end`
//       OnClick = bCreateTreeClick
//     end
//   end
//
// Values are whole numbers, texts, names (True, False, colours such as clBtnFace, charsets such as
// DEFAULT_CHARSET, handler names) and sets. Names are letters, digits and underscores, not beginning
// with a digit. Blank lines and lines starting with # are skipped; blanks around words do not count.
// A property is set at most once per form or part, and part names are unique within their form.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Registers a description under the class that its first line names. Made by the build, one per
// description file, as a static object of the program. The text is read at once; an error in it is
// kept and raised when a form of that class is loaded.
class FormDescriptionRegistration {
 public:
  FormDescriptionRegistration(std::string_view fileName, std::string_view text);
};

namespace components::detail {

struct PropertyValue {
  enum class Kind { Number, Text, Name, Set };
  Kind kind = Kind::Number;
  long number = 0;
  std::string text;              // Text and Name
  std::vector<std::string> set;  // Set
};

struct PropertyNode {
  std::string name;  // may be dotted: Font.Height
  PropertyValue value;
  int line = 0;
};

struct ObjectNode {
  std::string name;
  std::string className;
  int line = 0;
  std::vector<PropertyNode> properties;
  std::vector<ObjectNode> parts;
};

struct FormDescription {
  std::string fileName;
  ObjectNode form;
};

// Parses one description; raises Exception naming `fileName` and the line that cannot be read.
ObjectNode ParseFormDescription(std::string_view fileName, std::string_view text);

// The registered description whose form has class `className`. Raises Exception when there is none, or
// when the one registered could not be read (with that error) or two name the class.
const FormDescription& FindFormDescription(std::string_view className);

}  // namespace components::detail
