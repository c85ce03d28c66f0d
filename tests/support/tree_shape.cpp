/*
 * Converts between tree text and TreeShape in both directions. ShapeReader moves one position
 * forward through the text, with ReadEntry calling itself for each child, and throws at the first
 * thing it cannot read.
 */
#include "tree_shape.h"

#include <stdexcept>

namespace support {
namespace {

class ShapeReader {
 public:
  explicit ShapeReader(std::string_view text) : text_(text) {}

  TreeShape ReadAll() {
    TreeShape shape = ReadEntry();
    SkipBlanks();
    if (position_ != text_.size()) {
      Fail("text after the root");
    }
    return shape;
  }

 private:
  TreeShape ReadEntry() {
    SkipBlanks();
    TreeShape shape;
    // A name runs up to a blank or bracket, so other characters, such as the colon in "C:", belong
    // to it.
    while (position_ < text_.size() && text_[position_] != ' ' && text_[position_] != '(' &&
           text_[position_] != ')') {
      shape.name += text_[position_++];
    }
    if (shape.name.empty()) {
      Fail("a name");
    }
    if (position_ < text_.size() && text_[position_] == '(') {
      shape.isList = true;
      ++position_;
      for (SkipBlanks(); position_ < text_.size() && text_[position_] != ')'; SkipBlanks()) {
        shape.children.push_back(ReadEntry());
      }
      // The loop also ends when the text does: "a(b" stops at position 3 with the bracket still
      // open.
      if (position_ == text_.size()) {
        Fail("')'");
      }
      ++position_;
    }
    return shape;
  }

  void SkipBlanks() {
    while (position_ < text_.size() && text_[position_] == ' ') {
      ++position_;
    }
  }

  [[noreturn]] void Fail(const std::string& expected) const {
    throw std::invalid_argument("tree shape: expected " + expected + " at " + std::to_string(position_));
  }

  // A view, not a copy: the text must outlive the reader.
  std::string_view text_;
  std::size_t position_ = 0;
};

}  // namespace

TreeShape ParseTreeShape(std::string_view text) {
  return ShapeReader(text).ReadAll();
}

std::string TreeShapeText(const TreeShape& shape) {
  std::string text = shape.name;
  // Brackets are written even without children, since "b()" is a list and "b" a leaf.
  if (shape.isList) {
    text += '(';
    for (std::size_t i = 0; i < shape.children.size(); ++i) {
      if (i > 0) {
        text += ' ';
      }
      text += TreeShapeText(shape.children[i]);
    }
    text += ')';
  }
  return text;
}

}  // namespace support
