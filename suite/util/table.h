// Plain-text tables with aligned columns.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace suite {

enum class Align { Left, Right };

class Table {
 public:
  // One alignment per column; the header sets the number of columns.
  Table(std::vector<std::string> header, std::vector<Align> alignment);

  // A row has at most as many cells as the header; missing cells are empty.
  void addRow(std::vector<std::string> cells);

  // The header, a rule of dashes, the rows; columns two blanks apart, no trailing blanks.
  std::string render() const;

 private:
  std::vector<std::string> header_;
  std::vector<Align> alignment_;
  std::vector<std::vector<std::string>> rows_;
};

// The width of `text` on a terminal: its code points, so that "±" counts as one.
std::size_t displayWidth(const std::string& text);

}  // namespace suite
