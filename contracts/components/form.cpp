/*
 * Turns a form's description into a live window. Load looks the description up by class name, lets
 * the form publish its fields and handlers into a FormBinder, has a Loader apply the description
 * to the form, and only then creates the window and its controls on the display. Data flows one
 * way: parsed nodes become properties of the component objects, and Realise copies those into the
 * display's parameter structs. A mistake in the description raises an Exception that leaves Load,
 * and parts made by then stay owned by the form.
 */
#include "components/form.h"

#include <algorithm>
#include <array>
#include <limits>
#include <string>
#include <utility>

#include "components/application.h"
#include "components/exceptions.h"
#include "components/form_description.h"

namespace {

using components::detail::FormDescription;
using components::detail::ObjectNode;
using components::detail::PropertyNode;
using components::detail::PropertyValue;

// One symbolic name a description may use and what it stands for. The value is a long so that one
// table type serves both colours and charsets; the callers of Lookup cast it back.
struct NamedValue {
  std::string_view name;
  long value;
};

// The only colour names accepted; a number is refused, since Lookup wants a name. Raise the 5
// along with a new entry: too many entries do not compile, too few leave one with an empty name.
constexpr std::array<NamedValue, 5> kColours = {{
    {"clBtnFace", clBtnFace},
    {"clWindow", clWindow},
    {"clWindowText", clWindowText},
    {"clBlack", clBlack},
    {"clWhite", clWhite},
}};

constexpr std::array<NamedValue, 2> kCharsets = {{
    {"DEFAULT_CHARSET", DEFAULT_CHARSET},
    {"ANSI_CHARSET", ANSI_CHARSET},
}};

// Joins the names in table order for Lookup's error text, so a new entry shows up there by itself.
// For kCharsets it gives "DEFAULT_CHARSET, ANSI_CHARSET".
template <std::size_t N>
std::string Names(const std::array<NamedValue, N>& table) {
  std::string names;
  for (const NamedValue& entry : table) {
    if (!names.empty()) {
      names += ", ";
    }
    names += entry.name;
  }
  return names;
}

std::string_view KindName(PropertyValue::Kind kind) {
  switch (kind) {
    case PropertyValue::Kind::Number:
      return "a number";
    case PropertyValue::Kind::Text:
      return "a text";
    case PropertyValue::Kind::Name:
      return "a name";
    case PropertyValue::Kind::Set:
      return "a set";
  }
  // Reached only by a value that is none of the four kinds. Keeping it outside the switch, without
  // a default, lets the compiler warn when a new kind has no case.
  return "a value";
}

// Held as long so that Number compares in long and narrows to int only after the range check.
constexpr long kIntMax = std::numeric_limits<int>::max();
constexpr long kIntMin = std::numeric_limits<int>::min();

// Applies one description to its form: makes the parts, sets the properties and binds fields and
// handlers. Every error names the description's file and line.
class Loader {
 public:
  // Keeps references only, so the form, description and binder must outlive the loader; Load uses
  // it as a temporary while all three stand.
  Loader(TForm& form, const FormDescription& description, const FormBinder& binder)
      : form_(form), description_(description), binder_(binder) {}

  void Run() {
    const ObjectNode& node = description_.form;
    form_.Name = String(node.name);
    // The form's own properties come before its parts because each part starts from a copy of the
    // form's font.
    for (const PropertyNode& property : node.properties) {
      SetFormProperty(node, property);
    }
    // Views into the names held by the description's nodes, which do not change while the loader
    // runs.
    std::vector<std::string_view> filled;
    for (const ObjectNode& part : node.parts) {
      MakePart(part);
      filled.push_back(part.name);
    }
    // The converse of the check in MakePart: each published field needs a part of its name,
    // otherwise the form would go on with a field nobody set. A part without a field is accepted.
    for (const FormBinder::PartSlot& slot : binder_.Parts()) {
      if (std::find(filled.begin(), filled.end(), slot.name) == filled.end()) {
        Fail(node.line, Label(node) + ": no part fills the field " + slot.name + " of " + form_.ClassName());
      }
    }
  }

 private:
  [[noreturn]] void Fail(int line, const std::string& message) const {
    throw Exception(String(description_.fileName + ":" + std::to_string(line) + ": " + message));
  }
  [[noreturn]] void Fail(const ObjectNode& node, const PropertyNode& property,
                         const std::string& message) const {
    Fail(property.line, Label(node) + ": " + property.name + ": " + message);
  }

  static std::string Label(const ObjectNode& node) { return node.name + ": " + node.className; }

  void Expect(const ObjectNode& node, const PropertyNode& property, PropertyValue::Kind kind) const {
    if (property.value.kind != kind) {
      Fail(node, property,
           std::string(KindName(kind)) + " is wanted, not " + std::string(KindName(property.value.kind)));
    }
  }

  // Both bounds are inclusive. With 1 to 255, as for ItemHeight, 255 passes and 256 raises "256 is
  // outside 1 to 255".
  int Number(const ObjectNode& node, const PropertyNode& property, long lowest, long highest) const {
    Expect(node, property, PropertyValue::Kind::Number);
    const long number = property.value.number;
    if (number < lowest || number > highest) {
      Fail(node, property,
           std::to_string(number) + " is outside " + std::to_string(lowest) + " to " +
               std::to_string(highest));
    }
    return static_cast<int>(number);
  }

  String Text(const ObjectNode& node, const PropertyNode& property) const {
    Expect(node, property, PropertyValue::Kind::Text);
    return String(property.value.text);
  }

  const std::string& Name(const ObjectNode& node, const PropertyNode& property) const {
    Expect(node, property, PropertyValue::Kind::Name);
    return property.value.text;
  }

  bool Boolean(const ObjectNode& node, const PropertyNode& property) const {
    const std::string& name = Name(node, property);
    if (name != "True" && name != "False") {
      Fail(node, property, "unknown value " + name + " (True or False)");
    }
    return name == "True";
  }

  // Matches the whole name, case included. No return is needed at the end because Fail does not
  // return.
  template <std::size_t N>
  long Lookup(const ObjectNode& node, const PropertyNode& property, const std::array<NamedValue, N>& table,
              std::string_view what) const {
    const std::string& name = Name(node, property);
    for (const NamedValue& entry : table) {
      if (entry.name == name) {
        return entry.value;
      }
    }
    Fail(node, property, "unknown " + std::string(what) + " " + name + " (known: " + Names(table) + ")");
  }

  TNotifyEvent Handler(const ObjectNode& node, const PropertyNode& property) const {
    const std::string& name = Name(node, property);
    for (const FormBinder::HandlerSlot& slot : binder_.Handlers()) {
      if (slot.name == name) {
        // Returns a copy, so the event still works after the binder is gone. If a name was
        // published twice, the first one counts.
        return slot.handler;
      }
    }
    Fail(node, property,
         "unknown handler " + name + ": " + form_.ClassName() + " has no handler of that name");
  }

  // Returns false only for a name it does not know; a known name with a bad value raises instead.
  // The false passes through SetControlProperty to the caller, which then tries the names of its
  // own class.
  bool SetFontProperty(TFont& font, const ObjectNode& node, const PropertyNode& property) const {
    const std::string& name = property.name;
    if (name == "Font.Name") {
      font.Name = Text(node, property);
    } else if (name == "Font.Height") {
      font.Height = Number(node, property, kIntMin, kIntMax);
    } else if (name == "Font.Charset") {
      font.Charset = static_cast<int>(Lookup(node, property, kCharsets, "charset"));
    } else if (name == "Font.Color") {
      font.Color = static_cast<TColor>(Lookup(node, property, kColours, "colour"));
    } else if (name == "Font.Style") {
      SetFontStyle(font, node, property);
    } else {
      return false;
    }
    return true;
  }

  void SetFontStyle(TFont& font, const ObjectNode& node, const PropertyNode& property) const {
    Expect(node, property, PropertyValue::Kind::Set);
    // The set replaces the styles copied from the form rather than adding to them: under a bold
    // form, a part with only fsItalic is italic and not bold, and an empty set clears all four.
    font.Bold = font.Italic = font.Underline = font.StrikeOut = false;
    for (const std::string& style : property.value.set) {
      if (style == "fsBold") {
        font.Bold = true;
      } else if (style == "fsItalic") {
        font.Italic = true;
      } else if (style == "fsUnderline") {
        font.Underline = true;
      } else if (style == "fsStrikeOut") {
        font.StrikeOut = true;
      } else {
        Fail(node, property,
             "unknown style " + style + " (known: fsBold, fsItalic, fsUnderline, fsStrikeOut)");
      }
    }
  }

  // What every control has: its place and size, caption and font.
  bool SetControlProperty(TControl& control, const ObjectNode& node, const PropertyNode& property) const {
    const std::string& name = property.name;
    if (name == "Left") {
      control.Left = Number(node, property, kIntMin, kIntMax);
    } else if (name == "Top") {
      control.Top = Number(node, property, kIntMin, kIntMax);
    } else if (name == "Width") {
      control.Width = Number(node, property, 0, kIntMax);
    } else if (name == "Height") {
      control.Height = Number(node, property, 0, kIntMax);
    } else if (name == "Caption") {
      control.Caption = Text(node, property);
    } else {
      return SetFontProperty(control.Font, node, property);
    }
    return true;
  }

  void SetFormProperty(const ObjectNode& node, const PropertyNode& property) const {
    const std::string& name = property.name;
    // Common properties are tried first, so a name handled there never reaches the form's own
    // names below. A property given twice is not refused here; the later value wins.
    if (SetControlProperty(form_, node, property)) {
      return;
    }
    if (name == "Color") {
      form_.Color = static_cast<TColor>(Lookup(node, property, kColours, "colour"));
    } else if (name == "PixelsPerInch") {
      form_.PixelsPerInch = Number(node, property, 1, kIntMax);
    } else if (name == "TextHeight") {
      form_.TextHeight = Number(node, property, 0, kIntMax);
    } else if (name == "OldCreateOrder") {
      form_.OldCreateOrder = Boolean(node, property);
    } else if (name == "OnDestroy") {
      form_.OnDestroy = Handler(node, property);
    } else {
      UnknownProperty(node, property);
    }
  }

  void SetButtonProperty(TButton& button, const ObjectNode& node, const PropertyNode& property) const {
    if (SetControlProperty(button, node, property)) {
      return;
    }
    if (property.name == "TabOrder") {
      button.TabOrder = Number(node, property, 0, kIntMax);
    } else if (property.name == "OnClick") {
      button.OnClick = Handler(node, property);
    } else {
      UnknownProperty(node, property);
    }
  }

  void SetListBoxProperty(TListBox& listBox, const ObjectNode& node, const PropertyNode& property) const {
    if (SetControlProperty(listBox, node, property)) {
      return;
    }
    if (property.name == "TabOrder") {
      listBox.TabOrder = Number(node, property, 0, kIntMax);
    } else if (property.name == "ItemHeight") {
      listBox.ItemHeight = Number(node, property, 1, 255);
    } else if (property.name == "Sorted") {
      // False is checked and then dropped, as there is no field to set.
      if (Boolean(node, property)) {
        Fail(node, property, "only False is accepted: list boxes keep their lines in the order added");
      }
    } else {
      UnknownProperty(node, property);
    }
  }

  [[noreturn]] void UnknownProperty(const ObjectNode& node, const PropertyNode& property) const {
    Fail(property.line, Label(node) + ": unknown property " + property.name);
  }

  void MakePart(const ObjectNode& node) const {
    // Checked before anything is created, so a nested part is reported rather than silently
    // ignored.
    if (!node.parts.empty()) {
      Fail(node.parts.front().line,
           Label(node) + ": holds part " + node.parts.front().name + "; only forms hold parts");
    }
    TControl* part = nullptr;
    // Made with the form as owner at once, so the form releases them when loading fails later on.
    if (node.className == "TButton") {
      auto* button = new TButton(&form_);
      part = button;
      Configure(*part, node,
                [&](const PropertyNode& property) { SetButtonProperty(*button, node, property); });
    } else if (node.className == "TListBox") {
      auto* listBox = new TListBox(&form_);
      part = listBox;
      Configure(*part, node,
                [&](const PropertyNode& property) { SetListBoxProperty(*listBox, node, property); });
    } else {
      Fail(node.line,
           "part " + node.name + ": unknown class " + node.className + " (known: TButton, TListBox)");
    }
    // Runs after Configure, so a field is bound to a part whose properties are already set. A bind
    // that returns false means the field cannot take this class of control.
    for (const FormBinder::PartSlot& slot : binder_.Parts()) {
      if (slot.name == node.name && !slot.bind(part)) {
        Fail(node.line, Label(node) + ": the field " + slot.name + " of " + form_.ClassName() +
                            " does not hold a " + node.className);
      }
    }
  }

  template <class SetProperty>
  void Configure(TControl& part, const ObjectNode& node, SetProperty set) const {
    part.Name = String(node.name);
    // Must precede the loop, which then changes single fields of the copy. With a form Font.Height
    // of -13, a part that gives only Font.Style keeps the height of -13.
    part.Font = form_.Font;
    for (const PropertyNode& property : node.properties) {
      set(property);
    }
  }

  TForm& form_;
  const FormDescription& description_;
  const FormBinder& binder_;
};

display::Font FontSpec(const TFont& font) {
  display::Font params;
  params.name = font.Name.View();
  params.height = font.Height;
  params.color = font.Color;
  params.bold = font.Bold;
  params.italic = font.Italic;
  params.underline = font.Underline;
  params.strikeOut = font.StrikeOut;
  return params;
}

}  // namespace

// The name is copied, so the caller's view need only last for the call.
void FormBinder::Handler(std::string_view name, TNotifyEvent handler) {
  handlers_.push_back(HandlerSlot{std::string(name), std::move(handler)});
}

void FormBinder::AddPart(std::string_view name, std::function<bool(TComponent*)> bind) {
  parts_.push_back(PartSlot{std::string(name), std::move(bind)});
}

TForm::TForm(TComponent* Owner, std::string_view className) : TControl(Owner), className_(className) {
  // The size used when the description gives no Width or Height.
  Width = 320;
  Height = 240;
}

TForm::~TForm() {
  // The controls go with the window, which ~TControl takes off the display.
  for (int i = 0; i < ComponentCount(); ++i) {
    if (auto* control = dynamic_cast<TControl*>(Components(i))) {
      // The parts are freed later, by ~TComponent, when the window is already gone. Clearing the
      // handle here keeps each part's ~TControl from asking the display to destroy it again.
      control->handle_ = display::kNoHandle;
    }
  }
}

void TForm::Load() {
  // The handle is set only by Realise, so it marks a form that has its window.
  if (handle_ != display::kNoHandle) {
    throw Exception("form " + Name + " is loaded already");
  }
  const FormDescription& description = components::detail::FindFormDescription(className_);
  FormBinder binder;
  // Has to run before the loader, which looks up handlers and fields in the binder.
  Publish(binder);
  Loader(*this, description, binder).Run();
  // Comes last so that no window is created for a description with an error in it.
  Realise();
}

// DestroyComponents calls this before Free, so OnDestroy still finds the form, its parts and its
// window. LoadForm calls Free alone after a failed load and so skips it.
void TForm::BeforeDestruction() {
  try {
    if (OnDestroy) {
      OnDestroy(this);
    }
  } catch (...) {
    Application->HandleException(this);
  }
}

// Publishes nothing: with an empty binder the loader demands no part and refuses any handler name.
void TForm::Publish(FormBinder&) {}

void TForm::Realise() {
  display::Display& screen = Application->Display();
  display::WindowParams window;
  window.name = Name.View();
  window.className = className_;
  window.caption = Caption.View();
  window.frame = {Left, Top, Width, Height};
  window.color = Color;
  window.font = FontSpec(Font);
  // Stored before the controls are made: they need it as their parent, and if one of them raises,
  // ~TControl finds it and takes the window off the display.
  handle_ = screen.createWindow(window);
  for (int i = 0; i < ComponentCount(); ++i) {
    auto* control = dynamic_cast<TControl*>(Components(i));
    // The form may own components that are not controls; they have nothing to show.
    if (control == nullptr) {
      continue;
    }
    auto* const button = dynamic_cast<TButton*>(control);
    auto* const listBox = dynamic_cast<TListBox*>(control);
    if (button == nullptr && listBox == nullptr) {
      throw Exception(control->Name + ": the display shows buttons and list boxes only");
    }
    display::ControlParams params;
    params.kind = button != nullptr ? display::ControlKind::Button : display::ControlKind::ListBox;
    params.name = control->Name.View();
    params.className = button != nullptr ? "TButton" : "TListBox";
    params.caption = control->Caption.View();
    params.bounds = {control->Left, control->Top, control->Width, control->Height};
    params.tabOrder = control->TabOrder;
    params.font = FontSpec(control->Font);
    if (listBox != nullptr) {
      params.itemHeight = listBox->ItemHeight;
    }
    control->handle_ = screen.createControl(handle_, params);
    if (button != nullptr) {
      // Captures the pointer by value, since the local variable ends with this pass of the loop.
      // Going through Click rather than OnClick sends the handler's exceptions to the application
      // and picks up an OnClick assigned later.
      screen.setClickHandler(control->handle_, [button] { button->Click(); });
    }
  }
}
