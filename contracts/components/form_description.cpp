/*
 * Turns the text of a form description into a tree of nodes and keeps the trees in a registry
 * keyed by form class. A Parser reads a text line by line, holding the open form and parts on a
 * stack, and throws at the first line it cannot accept. FormDescriptionRegistration runs a Parser
 * and files either the tree or the error message. FindFormDescription later hands out the tree or
 * raises the stored error, so registration has to come first.
 */
#include "components/form_description.h"

#include <charconv>
#include <exception>
#include <map>
#include <optional>
#include <utility>

#include "components/exceptions.h"

namespace components::detail {
namespace {

// The carriage return counts as a blank, so texts with CRLF line ends read the same as those with
// LF.
constexpr std::string_view kBlanks = " \t\r";

std::string_view Trim(std::string_view text) {
  const std::size_t start = text.find_first_not_of(kBlanks);
  if (start == std::string_view::npos) {
    return {};
  }
  return text.substr(start, text.find_last_not_of(kBlanks) - start + 1);
}

bool IsIdentifier(std::string_view word) {
  const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (word.empty() || !letter(word[0])) {
    return false;
  }
  for (const char c : word) {
    if (!letter(c) && !digit(c)) {
      return false;
    }
  }
  return true;
}

// Identifiers joined by dots: Font.Height.
bool IsPropertyName(std::string_view name) {
  // Checks one dot-free piece per turn. For Font.Height the dot at 4 gives Font, then start is 5
  // and Height ends the loop; a trailing or doubled dot leaves an empty piece, which IsIdentifier
  // rejects.
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = name.find('.', start);
    if (!IsIdentifier(name.substr(start, dot == std::string_view::npos ? dot : dot - start))) {
      return false;
    }
    if (dot == std::string_view::npos) {
      return true;
    }
    start = dot + 1;
  }
}

std::string Quoted(std::string_view text) {
  // Built by appending: "'" + std::string trips a false -Wrestrict in g++ 12.
  std::string quoted(1, '\'');
  quoted.append(text);
  quoted += '\'';
  return quoted;
}

// Good for one call of Parse, which moves the finished tree out. It keeps only a view of the text,
// so the text must outlive it, while the nodes hold their own copies of names and values.
class Parser {
 public:
  Parser(std::string_view fileName, std::string_view text) : fileName_(fileName), text_(text) {}

  ObjectNode Parse() {
    std::size_t pos = 0;
    while (pos <= text_.size()) {
      const std::size_t stop = std::min(text_.find('\n', pos), text_.size());
      ++line_;
      ParseLine(Trim(text_.substr(pos, stop - pos)));
      pos = stop + 1;
    }
    if (!sawForm_) {
      Fail(1, "the description has no form: it begins with 'form NAME: CLASS'");
    }
    if (!open_.empty()) {
      const ObjectNode& unclosed = *open_.back();
      Fail(unclosed.line, Label(unclosed) + " has no end");
    }
    return std::move(form_);
  }

  // The class that the description's first line names, once that line has been read.
  const std::string& FormClass() const noexcept { return form_.className; }

 private:
  [[noreturn]] void Fail(int line, const std::string& message) const {
    throw Exception(String(fileName_ + ":" + std::to_string(line) + ": " + message));
  }
  [[noreturn]] void Fail(const std::string& message) const { Fail(line_, message); }

  std::string Label(const ObjectNode& node) const {
    return (&node == &form_ ? "form " : "part ") + node.name;
  }

  void ParseLine(std::string_view line) {
    // Only a # at the start of a line marks a comment; in Left = 192 # x it belongs to the value,
    // which then fails as a number.
    if (line.empty() || line.front() == '#') {
      return;
    }
    // Comes before the keyword checks, so that a second form, a part or a stray end after the
    // closing end all get this error.
    if (sawForm_ && open_.empty()) {
      Fail("text after the end of form " + form_.name + ": " + Quoted(line));
    }
    const std::string_view keyword = line.substr(0, line.find_first_of(kBlanks));
    if (line == "end") {
      if (open_.empty()) {
        Fail("'end' without a form or part to end");
      }
      open_.pop_back();
    } else if (keyword == "form" || keyword == "part") {
      ParseHeader(keyword, Trim(line.substr(keyword.size())));
    } else if (!sawForm_) {
      Fail("the description begins with 'form NAME: CLASS', not " + Quoted(line));
    } else {
      ParseProperty(line);
    }
  }

  void ParseHeader(std::string_view keyword, std::string_view rest) {
    const std::size_t colon = rest.find(':');
    const std::string_view name = Trim(rest.substr(0, colon));
    const std::string_view className =
        colon == std::string_view::npos ? std::string_view() : Trim(rest.substr(colon + 1));
    if (colon == std::string_view::npos || !IsIdentifier(name) || !IsIdentifier(className)) {
      Fail("cannot read " + Quoted(std::string(keyword) + " " + std::string(rest)) + ": it is '" +
           std::string(keyword) + " NAME: CLASS'");
    }
    if (keyword == "form") {
      if (sawForm_) {
        Fail("a form inside form " + form_.name + "; parts begin with 'part'");
      }
      sawForm_ = true;
      form_.name = name;
      // Set only after the header has passed its checks, so an empty class name means that no form
      // header was accepted; the registration relies on this.
      form_.className = className;
      form_.line = line_;
      open_.push_back(&form_);
      return;
    }
    if (open_.empty()) {
      Fail("part " + std::string(name) + " outside the form");
    }
    if (name == form_.name) {
      Fail("part " + std::string(name) + " has the name of its form");
    }
    // One map serves the whole form, so a name may not recur even in parts nested under different
    // parents.
    if (const auto seen = partLines_.find(name); seen != partLines_.end()) {
      Fail("part " + std::string(name) + " is named twice (first at line " + std::to_string(seen->second) +
           ")");
    }
    partLines_.emplace(name, line_);
    ObjectNode& parent = *open_.back();
    // Growing this vector may move the finished siblings, but none of them is on the stack: only
    // the innermost open node gains parts, so the pointers in open_ stay valid.
    parent.parts.push_back(ObjectNode{std::string(name), std::string(className), line_, {}, {}});
    open_.push_back(&parent.parts.back());
  }

  void ParseProperty(std::string_view line) {
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
      Fail("cannot read " + Quoted(line) + ": a property is 'Name = value'");
    }
    const std::string_view name = Trim(line.substr(0, equals));
    if (!IsPropertyName(name)) {
      Fail("cannot read " + Quoted(line) + ": " + Quoted(name) + " is not a property name");
    }
    ObjectNode& owner = *open_.back();
    for (const PropertyNode& earlier : owner.properties) {
      if (earlier.name == name) {
        Fail(std::string(name) + " of " + owner.name + " is set twice (first at line " +
             std::to_string(earlier.line) + ")");
      }
    }
    owner.properties.push_back(
        PropertyNode{std::string(name), ParseValue(name, Trim(line.substr(equals + 1))), line_});
  }

  // The first character picks the kind: quote, bracket, minus or digit, and otherwise a name.
  // Names are stored as written; whether they suit the property is not checked here.
  PropertyValue ParseValue(std::string_view property, std::string_view text) const {
    const auto bad = [&](const std::string& why) {
      Fail("cannot read the value of " + std::string(property) + ", " + Quoted(text) + ": " + why);
    };
    PropertyValue value;
    if (text.empty()) {
      Fail(std::string(property) + " has no value");
    }
    if (text.front() == '\'') {
      value.kind = PropertyValue::Kind::Text;
      std::size_t pos = 1;
      // Each turn copies up to the next quote, and a doubled quote adds one and goes on. In 'a''b'
      // the quotes after the first are at 2, 3 and 5, so it takes a, a quote, then b, and ends at
      // 5, the last character.
      while (true) {
        const std::size_t quote = text.find('\'', pos);
        if (quote == std::string_view::npos) {
          bad("the text has no closing quote");
        }
        value.text.append(text.substr(pos, quote - pos));
        if (quote + 1 < text.size() && text[quote + 1] == '\'') {
          value.text += '\'';
          pos = quote + 2;
          continue;
        }
        if (quote + 1 != text.size()) {
          bad("something follows the closing quote");
        }
        return value;
      }
    }
    if (text.front() == '[') {
      value.kind = PropertyValue::Kind::Set;
      // A lone [ fails here too, so below the size is at least 2 and size - 2 cannot wrap.
      if (text.back() != ']') {
        bad("a set ends with ']'");
      }
      const std::string_view inner = Trim(text.substr(1, text.size() - 2));
      std::size_t pos = 0;
      // An empty inner part skips the loop, so [] is the empty set. The test is <= so that a
      // trailing comma, as in [a,], gives one more turn with an empty member, which is refused.
      while (!inner.empty() && pos <= inner.size()) {
        const std::size_t comma = std::min(inner.find(',', pos), inner.size());
        const std::string_view member = Trim(inner.substr(pos, comma - pos));
        if (!IsIdentifier(member)) {
          bad("a set holds names separated by commas");
        }
        value.set.emplace_back(member);
        pos = comma + 1;
      }
      return value;
    }
    if (text.front() == '-' || (text.front() >= '0' && text.front() <= '9')) {
      value.kind = PropertyValue::Kind::Number;
      const char* const end = text.data() + text.size();
      // Reads an optional minus and decimal digits, and stops at the first other character, so 12a
      // leaves stop short of end and is refused below.
      const auto [stop, error] = std::from_chars(text.data(), end, value.number);
      if (error == std::errc::result_out_of_range) {
        bad("the number is too large");
      }
      if (error != std::errc{} || stop != end) {
        bad("not a whole number");
      }
      return value;
    }
    if (!IsIdentifier(text)) {
      bad("values are whole numbers, 'texts', names or [sets]");
    }
    value.kind = PropertyValue::Kind::Name;
    value.text = text;
    return value;
  }

  std::string fileName_;
  std::string_view text_;
  int line_ = 0;
  bool sawForm_ = false;
  ObjectNode form_;
  std::vector<ObjectNode*> open_;
  std::map<std::string, int, std::less<>> partLines_;
};

// A class can stand in both forms and failures, when a good description is followed by a broken
// one; FindFormDescription looks in failures first, so the error wins.
struct Registry {
  std::map<std::string, FormDescription, std::less<>> forms;
  // Descriptions that could not be taken, by the class their first line names.
  std::map<std::string, std::string, std::less<>> failures;
  // Descriptions that failed before naming their class.
  std::vector<std::string> nameless;
};

// Local, so that registrations made while other modules start up find it made.
Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

std::string MessageOf(const std::exception& error) {
  if (const auto* exception = dynamic_cast<const Exception*>(&error)) {
    return std::string(exception->Message().View());
  }
  return error.what();
}

}  // namespace

ObjectNode ParseFormDescription(std::string_view fileName, std::string_view text) {
  return Parser(fileName, text).Parse();
}

// The reference points into the registry's map, where registrations of other classes do not move
// it; a second description of the same class erases it.
const FormDescription& FindFormDescription(std::string_view className) {
  const Registry& registry = TheRegistry();
  if (const auto failure = registry.failures.find(className); failure != registry.failures.end()) {
    throw Exception(String(failure->second));
  }
  if (const auto found = registry.forms.find(className); found != registry.forms.end()) {
    return found->second;
  }
  std::string message = "no form description for class " + std::string(className);
  if (!registry.nameless.empty()) {
    message += "; a description could not be read: " + registry.nameless.front();
  }
  throw Exception(String(message));
}

}  // namespace components::detail

// Never throws for a description that cannot be read: that would end the program before main. The
// error is kept and raised when the form is loaded.
FormDescriptionRegistration::FormDescriptionRegistration(std::string_view fileName, std::string_view text) {
  using namespace components::detail;
  Registry& registry = TheRegistry();
  Parser parser(fileName, text);
  try {
    ObjectNode form = parser.Parse();
    const std::string className = form.className;
    if (const auto earlier = registry.forms.find(className); earlier != registry.forms.end()) {
      // The message reads the earlier entry, so it is built before the erase. Neither description
      // stays in use, whichever was registered first.
      registry.failures.emplace(className, std::string(fileName) + ":" + std::to_string(form.line) +
                                               ": class " + className + " is described twice (also in " +
                                               earlier->second.fileName + ")");
      registry.forms.erase(earlier);
      return;
    }
    // A third description of a class finds it gone from forms but present in failures, and is left
    // out too.
    if (registry.failures.find(className) == registry.failures.end()) {
      registry.forms.emplace(className, FormDescription{std::string(fileName), std::move(form)});
    }
  } catch (const std::exception& error) {
    if (parser.FormClass().empty()) {
      registry.nameless.push_back(MessageOf(error));
    } else {
      // An existing entry is left alone by emplace, so the first error for a class is the one
      // kept.
      registry.failures.emplace(parser.FormClass(), MessageOf(error));
    }
  }
}
