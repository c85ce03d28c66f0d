#include "suite/editions/toml_nesting.h"

#include <algorithm>
#include <vector>

namespace suite {

namespace {

// An array or inline table not yet closed, and the level it stands at.
struct Open {
  bool array;
  std::size_t level;
};

// One pass over the text, following TOML's grammar only as far as nesting goes: where a key is read (and
// its dots separate parts), where a value is (and a bracket opens an array or an inline table), and what
// is a string or a comment.
class Scan {
 public:
  Scan(std::string_view text, std::size_t levels) : text_(text), levels_(levels) {}

  std::optional<TextPlace> run() {
    while (at_ < text_.size() && !deepAt_) {
      step(text_[at_]);
    }
    if (!deepAt_) {
      return std::nullopt;
    }
    const auto before = text_.substr(0, *deepAt_);
    const auto lineStart = before.rfind('\n');
    return TextPlace{static_cast<std::size_t>(std::ranges::count(before, '\n')) + 1,
                     *deepAt_ - (lineStart == std::string_view::npos ? 0 : lineStart + 1) + 1};
  }

 private:
  enum class Expect { Key, Value, Separator };

  void step(char c) {
    if (c == '#') {
      skipComment();
      return;
    }
    if (c == '"' || c == '\'') {
      if (expect_ == Expect::Key) {
        keyPart();
      }
      skipString(c);
      if (expect_ == Expect::Value) {
        expect_ = Expect::Separator;
      }
      lineStart_ = false;
      return;
    }
    if (c == '\n') {
      ++at_;
      if (open_.empty()) {
        // A new line of the table: a header, or a key.
        expect_ = Expect::Key;
        keyBase_ = tableLevel_;
        keyParts_ = 0;
        lineStart_ = true;
      }
      return;
    }
    if (c == ' ' || c == '\t' || c == '\r') {
      ++at_;
      return;
    }
    if (expect_ == Expect::Key && lineStart_ && open_.empty() && c == '[') {
      header();
      return;
    }
    lineStart_ = false;
    switch (c) {
      case '[':
      case '{':
        openValue(c == '[');
        break;
      case ']':
      case '}':
        close(c == ']');
        break;
      case ',':
        separate();
        break;
      case '=':
        if (expect_ == Expect::Key) {
          valueLevel_ = keyBase_ + std::max<std::size_t>(keyParts_, 1);
          expect_ = Expect::Value;
        }
        break;
      case '.':
        if (expect_ == Expect::Key) {
          keyPart();
          ++keyParts_;
          deepen(keyBase_ + keyParts_);
        }
        break;
      default:
        if (expect_ == Expect::Key) {
          keyPart();
        } else if (expect_ == Expect::Value) {
          expect_ = Expect::Separator;  // a number, a boolean or a date: their dots separate nothing
        }
        break;
    }
    ++at_;
  }

  // The first part of a key begins.
  void keyPart() {
    if (keyParts_ == 0) {
      keyParts_ = 1;
      deepen(keyBase_ + 1);
    }
  }

  void deepen(std::size_t level) {
    if (level > levels_ && !deepAt_) {
      deepAt_ = at_;
    }
  }

  void openValue(bool array) {
    // Each opens below the one it stands in, even where no value may stand, so that no text opens more
    // than `levels_`.
    if (!open_.empty()) {
      valueLevel_ = std::max(valueLevel_, open_.back().level + 1);
    }
    deepen(valueLevel_);
    open_.push_back({array, valueLevel_});
    if (array) {
      ++valueLevel_;
      expect_ = Expect::Value;
    } else {
      keyBase_ = valueLevel_;
      keyParts_ = 0;
      expect_ = Expect::Key;
    }
  }

  void close(bool array) {
    if (!open_.empty() && open_.back().array == array) {
      open_.pop_back();
    }
    expect_ = Expect::Separator;
  }

  // A comma: the next element of an array, or the next key of an inline table.
  void separate() {
    if (open_.empty()) {
      return;
    }
    if (open_.back().array) {
      valueLevel_ = open_.back().level + 1;
      expect_ = Expect::Value;
    } else {
      keyBase_ = open_.back().level;
      keyParts_ = 0;
      expect_ = Expect::Key;
    }
  }

  // "[a.b]" or "[[a.b]]": the keys below it stand at its depth.
  void header() {
    ++at_;
    const bool arrayOfTables = at_ < text_.size() && text_[at_] == '[';
    if (arrayOfTables) {
      ++at_;
    }
    // The array of tables holds its table one level further down.
    const std::size_t extra = arrayOfTables ? 1 : 0;
    std::size_t parts = 1;
    deepen(parts + extra);
    while (at_ < text_.size() && !deepAt_) {
      const char c = text_[at_];
      if (c == '\n' || c == '#') {
        break;
      }
      if (c == '"' || c == '\'') {
        skipString(c);
        continue;
      }
      if (c == '.') {
        ++parts;
        deepen(parts + extra);
      }
      ++at_;
      if (c == ']') {
        if (arrayOfTables && at_ < text_.size() && text_[at_] == ']') {
          ++at_;
        }
        break;
      }
    }
    tableLevel_ = parts + extra;
    expect_ = Expect::Separator;
    lineStart_ = false;
  }

  void skipComment() {
    while (at_ < text_.size() && text_[at_] != '\n') {
      ++at_;
    }
  }

  // A string from its opening quote: basic ("...", with escapes) or literal ('...'), on one line or, with
  // three quotes, over several. One that is not closed ends with its line, or with the text.
  void skipString(char quote) {
    const bool basic = quote == '"';
    const std::string_view three = basic ? R"(""")" : "'''";
    if (text_.substr(at_, 3) == three) {
      at_ += 3;
      while (at_ < text_.size()) {
        if (basic && text_[at_] == '\\') {
          at_ += 2;
        } else if (text_.substr(at_, 3) == three) {
          at_ += 3;
          // Up to two quotes more belong to the text ('''a'''' holds a').
          for (int more = 0; more < 2 && at_ < text_.size() && text_[at_] == quote; ++more) {
            ++at_;
          }
          return;
        } else {
          ++at_;
        }
      }
      return;
    }
    ++at_;
    while (at_ < text_.size() && text_[at_] != '\n') {
      const char c = text_[at_];
      if (basic && c == '\\') {
        at_ += 2;
        continue;
      }
      ++at_;
      if (c == quote) {
        return;
      }
    }
  }

  std::string_view text_;
  std::size_t levels_;
  std::size_t at_ = 0;
  std::optional<std::size_t> deepAt_;
  std::vector<Open> open_;  // never more than `levels_`: each opens deeper than the one before
  Expect expect_ = Expect::Key;
  bool lineStart_ = true;
  std::size_t tableLevel_ = 0;  // the last header's: where the keys on its lines begin
  std::size_t keyBase_ = 0;     // the level of the table the key under way belongs to
  std::size_t keyParts_ = 0;
  std::size_t valueLevel_ = 0;  // the level of the value that comes next
};

}  // namespace

std::optional<TextPlace> deeperThan(std::string_view text, std::size_t levels) {
  return Scan(text, levels).run();
}

}  // namespace suite
