// Plain-text tables with aligned columns.
#pragma once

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

// `value` with `decimals` digits after the point.
std::string fixed(double value, int decimals);

// The one format of each kind of number, in every table, export and chart people read.
std::string measureText(double value);        // a time in ms or a memory in MiB: "96.5"
std::string ratioText(double ratio);          // "1.06"
std::string percentText(double share);        // 0.017 as "1.7%"; "inf" for an infinite share
std::string signedPercentText(double share);  // "+1.7%", "-20.5%"
std::string pValueText(double p);             // "0.031", "<0.001"
// "[1.02, 1.09]", each bound in `format`.
std::string intervalText(double low, double high, std::string (*format)(double));

// The width of `text` on a terminal: its code points, so that "±" counts as one.
std::size_t displayWidth(const std::string& text);

}  // namespace suite
