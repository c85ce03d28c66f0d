/*
 * Keeps a single progress line up to date on a terminal. Each update projects the remaining time
 * from the runs finished so far, renders the line and writes it over the previous one; the text is
 * kept so that a note can push it one line down. The terminal's width sets the length of the bar
 * alone, while the text after it is written in full.
 */
#include "suite/progress.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>

namespace suite {

namespace {

// Minutes and seconds are each taken modulo 60, and only the leading part goes unpadded: 59
// seconds give "0:59", 7384 give "2:03:04".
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

// Only builds the text and writes nothing; the round is counted from 0 and shown from 1.
std::string ProgressBar::render(const BenchProgress& progress,
                                std::optional<std::chrono::seconds> left) const {
  const std::string what = std::string(progress.edition) + (progress.warmup ? " warm-up " : " run ") +
                           std::to_string(progress.round + 1) + "/" +
                           std::to_string(progress.warmup ? warmup_ : runs_);
  const std::string counts = std::to_string(progress.done) + "/" + std::to_string(progress.total);
  const std::string remaining = left ? clock(*left) + " left" : "estimating";
  const std::string tail = " " + counts + "  " + what + "  " + remaining;
  // A bar of one width throughout, narrower on a narrow terminal.
  const std::size_t barWidth = std::clamp<std::size_t>(width_ > 50 ? width_ - 50 : 10, 10, 30);
  // A total of 0 leaves the bar empty instead of dividing by it.
  const std::size_t filled = progress.total == 0 ? 0 : barWidth * progress.done / progress.total;
  const std::string bar = std::string(filled, '#') + std::string(barWidth - filled, '-');
  if (colour_ == Colour::On) {
    return "[\033[32m" + bar + "\033[0m]" + tail;
  }
  return "[" + bar + "]" + tail;
}

void ProgressBar::update(const BenchProgress& progress) {
  if (progress.edition.empty()) {
    out_ << "\r\033[K" << std::flush;
    last_.clear();
    return;
  }
  std::optional<std::chrono::seconds> left;
  // The first run has no mean to go by, so the line says "estimating". After 2 of 6 runs in 9
  // seconds, the 4 left are expected to take 18.
  if (progress.done > 0) {
    const auto elapsed = std::chrono::steady_clock::now() - start_;
    const auto perRun = elapsed / progress.done;
    left = std::chrono::ceil<std::chrono::seconds>(perRun * (progress.total - progress.done));
  }
  last_ = render(progress, left);
  out_ << "\r\033[K" << last_ << std::flush;
}

// Clears the line, ends the note with a line break and redraws the last progress line under it;
// before the first update that line is empty.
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
  // The call fails when the descriptor is no terminal, and a terminal may report 0 columns; both
  // fall back to 80.
  if (ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
    return size.ws_col;
  }
  return 80;
}

}  // namespace suite
