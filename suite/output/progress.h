// The progress bar on a terminal while the bench runs: what runs now and how long is left.
#pragma once

#include <chrono>
#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>

#include "suite/run/bench.h"

namespace suite {

enum class Colour { Off, On };

class ProgressBar {
 public:
  // The bar never takes more than `width` - 1 columns, so that it can be redrawn in place.
  ProgressBar(std::ostream& out, std::size_t runs, std::size_t warmup, Colour colour, std::size_t width);

  // Redraws the bar in place; when all is done, clears it.
  void update(const BenchProgress& progress);
  // A line that must stay on screen (a failure), written above the bar.
  void note(const std::string& line);

  // The bar as drawn for `progress` with `left` still to go (none before the first run has ended).
  std::string render(const BenchProgress& progress, std::optional<std::chrono::seconds> left) const;

 private:
  std::ostream& out_;
  std::size_t runs_;
  std::size_t warmup_;
  Colour colour_;
  std::size_t width_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::string last_;
};

// Colour on a terminal unless NO_COLOR is set to anything but the empty text.
Colour colourFor(int fd);

// The width of the terminal on `fd`; else COLUMNS, when it is a positive number; else 80.
std::size_t terminalWidth(int fd);

}  // namespace suite
