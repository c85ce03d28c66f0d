/*
 * Draws a one-line progress display that is rewritten in place. An update estimates the time left
 * from the mean duration of the finished runs, has the line fitted to the terminal's width, and
 * remembers it, so that a note can be printed above and the same line put back. The two free
 * functions find out whether the output takes colour and how wide it is.
 */
#include "suite/output/progress.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <ostream>

namespace suite {

namespace {

// Hours appear only when there are some: 3725 seconds give "1:02:05", 65 seconds give "1:05".
std::string clock(std::chrono::seconds left) {
  const auto total = left.count();
  const auto hours = total / 3600;
  const auto minutes = total / 60 % 60;
  const auto seconds = total % 60;
  const auto twoDigits = [](long long n) {
    std::string digits = std::to_string(n);
    if (n < 10) {
      digits.insert(digits.begin(), '0');
    }
    return digits;
  };
  if (hours > 0) {
    return std::to_string(hours) + ":" + twoDigits(minutes) + ":" + twoDigits(seconds);
  }
  return std::to_string(minutes) + ":" + twoDigits(seconds);
}

}  // namespace

ProgressBar::ProgressBar(std::ostream& out, std::size_t runs, std::size_t warmup, Colour colour,
                         std::size_t width)
    : out_(out), runs_(runs), warmup_(warmup), colour_(colour), width_(width) {}

std::string ProgressBar::render(const BenchProgress& progress,
                                std::optional<std::chrono::seconds> left) const {
  const std::string edition(progress.edition);
  const std::string phase = std::string(progress.warmup ? " warm-up " : " run ") +
                            std::to_string(progress.round + 1) + "/" +
                            std::to_string(progress.warmup ? warmup_ : runs_);
  const std::string counts = std::to_string(progress.done) + "/" + std::to_string(progress.total);
  const std::string remaining = left ? clock(*left) + " left" : "estimating";

  // A bar of one width throughout, narrower on a narrow terminal.
  std::size_t cells = std::clamp<std::size_t>(width_ > 50 ? width_ - 50 : 10, 10, 30);
  std::string what = edition + phase;
  // A line that reaches the last column wraps, and "\r\033[K" would leave its wrapped part behind. What
  // goes first: bar cells, the round, the edition's name, the bar, and last the end of the line.
  const std::size_t limit = width_ > 0 ? width_ - 1 : 0;
  constexpr std::size_t kFewestCells = 5;
  // Captures by reference, so each call measures the line as the previous cut left it. The 3
  // stands for the brackets and the space after them, each 2 for a gap; colour codes are left out,
  // as they take no columns.
  const auto excess = [&] {
    const std::size_t length = (cells > 0 ? cells + 3 : 0) + counts.size() +
                               (what.empty() ? 0 : 2 + what.size()) + 2 + remaining.size();
    return length > limit ? length - limit : 0;
  };
  // Cells start at 10 or more, so the subtraction cannot wrap. At width 40 the limit is 39: counts
  // "12/240", a 12-character text and "1:05 left" make 44 columns with 10 cells, so 5 cells go and
  // the line fits exactly.
  cells -= std::min(excess(), cells - kFewestCells);
  if (excess() > 0) {
    what = edition;
  }
  what.resize(what.size() - std::min(excess(), what.size()));
  if (excess() > 0) {
    cells = 0;
  }

  std::string line;
  if (cells > 0) {
    // Integer division rounds down, so the bar is full only once done reaches total; 3 of 8 runs
    // fill 3 of 10 cells.
    const std::size_t filled = progress.total == 0 ? 0 : cells * progress.done / progress.total;
    const std::string bar = std::string(filled, '#') + std::string(cells - filled, '-');
    line = colour_ == Colour::On ? "[\033[32m" + bar + "\033[0m] " : "[" + bar + "] ";
  }
  line += counts + "  ";
  if (!what.empty()) {
    line += what + "  ";
  }
  line += remaining;
  // Only a line without the bar, so without colour codes, can still be too long.
  if (cells == 0 && line.size() > limit) {
    line.resize(limit);
  }
  return line;
}

void ProgressBar::update(const BenchProgress& progress) {
  // An empty edition name is the signal that the bench has ended. Forgetting the last line keeps a
  // later note from drawing it again.
  if (progress.edition.empty()) {
    out_ << "\r\033[K" << std::flush;
    last_.clear();
    return;
  }
  std::optional<std::chrono::seconds> left;
  // Without a finished run there is no mean to project. With 4 of 10 runs done in 20 seconds, a
  // run takes 5 and 30 seconds are left; ceil shows a started second as a whole one.
  if (progress.done > 0) {
    const auto elapsed = std::chrono::steady_clock::now() - start_;
    const auto perRun = elapsed / progress.done;
    left = std::chrono::ceil<std::chrono::seconds>(perRun * (progress.total - progress.done));
  }
  last_ = render(progress, left);
  out_ << "\r\033[K" << last_ << std::flush;
}

void ProgressBar::note(const std::string& line) {
  out_ << "\r\033[K" << line << "\n" << last_ << std::flush;
}

Colour colourFor(int fd) {
  const char* noColour = std::getenv("NO_COLOR");
  if (noColour != nullptr && *noColour != '\0') {
    return Colour::Off;
  }
  return isatty(fd) ? Colour::On : Colour::Off;
}

std::size_t terminalWidth(int fd) {
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
    return size.ws_col;
  }
  if (const char* columns = std::getenv("COLUMNS"); columns != nullptr) {
    std::size_t width = 0;
    const char* end = columns + std::strlen(columns);
    const auto [stop, error] = std::from_chars(columns, end, width);
    // The whole text must be a number: "80x" stops before the end, and "-5" is refused because an
    // unsigned parse takes no sign.
    if (error == std::errc{} && stop == end && width > 0) {
      return width;
    }
  }
  return 80;
}

}  // namespace suite
