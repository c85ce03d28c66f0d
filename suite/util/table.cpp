/*
 * Collects rows of text cells and lays them out in columns as wide as their widest cell. addRow
 * brings each row to the header's length, and render relies on that when it measures and pads, by
 * displayWidth rather than by bytes.
 */
#include "suite/util/table.h"

#include <algorithm>
#include <cassert>
#include <utility>

namespace suite {

// Skips UTF-8 continuation bytes, those of the form 10xxxxxx: "±" is C2 B1, and just the C2 is
// counted.
std::size_t displayWidth(const std::string& text) {
  return static_cast<std::size_t>(
      std::ranges::count_if(text, [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

Table::Table(std::vector<std::string> header, std::vector<Align> alignment)
    : header_(std::move(header)), alignment_(std::move(alignment)) {
  assert(header_.size() == alignment_.size());
}

void Table::addRow(std::vector<std::string> cells) {
  assert(cells.size() <= header_.size());
  cells.resize(header_.size());
  rows_.push_back(std::move(cells));
}

std::string Table::render() const {
  std::vector<std::size_t> widths(header_.size());
  for (std::size_t column = 0; column < header_.size(); ++column) {
    widths[column] = displayWidth(header_[column]);
    for (const auto& row : rows_) {
      widths[column] = std::max(widths[column], displayWidth(row[column]));
    }
  }
  const auto renderRow = [&](const std::vector<std::string>& cells) {
    std::string line;
    for (std::size_t column = 0; column < cells.size(); ++column) {
      // Cannot wrap below zero, because widths holds the largest width in the column, this cell
      // included.
      const std::string padding(widths[column] - displayWidth(cells[column]), ' ');
      if (column > 0) {
        line += "  ";
      }
      line += alignment_[column] == Align::Right ? padding + cells[column] : cells[column] + padding;
    }
    // On an all-blank line the search gives npos, and npos + 1 is 0, so the whole line is erased.
    line.erase(line.find_last_not_of(' ') + 1);
    return line + "\n";
  };
  std::string out = renderRow(header_);
  std::size_t ruleWidth = 0;
  for (const auto width : widths) {
    ruleWidth += width;
  }
  // Widths 5 and 3 give 5 + 3 + 2 = 10 dashes, the gap included.
  out += std::string(ruleWidth + 2 * (widths.size() - 1), '-') + "\n";
  for (const auto& row : rows_) {
    out += renderRow(row);
  }
  return out;
}

}  // namespace suite
