// A headless twin for a program of one's own: give it the program's tree work, and it shows the window
// that `vantrel` drives (a listing button, a bench button, a list box), answers the protocol of
// docs/protocol.md on standard input and output, runs the timed bench press and shows its report in the
// plain format. Header-only; C++20 and the standard library alone, and the system's getrusage where it has
// one.
//
//   struct Work {
//     void fill(int budget);                          // grow a random tree under a fresh root "C:"
//     std::string find(std::string_view name);        // the path of the first entry so named, or ""
//     void release();                                 // release the tree; nothing when there is none
//     void list(vantrel::ListBox& box);               // one box.add(line) per entry
//   };
//   int main() { Work work; return vantrel::runTwin(work, {.caption = "mine: Vantrel"}); }
//
// The twin calls release() before every fill, so fill always starts from nothing, and times each phase
// around the work's own calls only. It keeps every reading of the bench press's clock and writes them as
// the trace event before the report, from which the runner takes its figures to the nanosecond; where
// the system has getrusage, each reading also notes the process's CPU time, page faults and involuntary
// context switches.
#pragma once

#include <algorithm>
#include <chrono>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <iostream>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#if __has_include(<sys/resource.h>)
#include <sys/resource.h>
#endif

namespace vantrel {

// The list box the twin reads out; the work adds its listing to it.
class ListBox {
 public:
  void add(std::string_view line) { lines_.emplace_back(line); }
  void clear() noexcept { lines_.clear(); }
  const std::vector<std::string>& lines() const noexcept { return lines_; }

 private:
  std::vector<std::string> lines_;
};

template <class W>
concept TreeWork = requires(W& work, int budget, std::string_view name, ListBox& box) {
  work.fill(budget);
  { work.find(name) } -> std::convertible_to<std::string>;
  work.release();
  work.list(box);
};

// The window's names and the bench's sizes. The defaults are the editions' names and the benchmark's
// sizes; smaller sizes make a quick try.
struct TwinOptions {
  std::string window = "VTForm";
  std::string caption = "Vantrel";
  std::string createButton = "bCreateTree";
  std::string benchButton = "bBenchCreate";
  std::string listBox = "ListBox1";
  int passes = 10;
  int benchBudget = 100000;
  int listingBudget = 100;
};

// Milliseconds of one bench press, summed over its passes.
struct PhaseTimes {
  std::uint64_t construction = 0;
  std::uint64_t find = 0;
  std::uint64_t destruction = 0;
  std::uint64_t total = 0;
};

// The plain report: "Construction: N ms", "Find: N ms", "Destruction: N ms", "Total: N ms", each line
// ended by a line feed.
inline std::string plainReport(const PhaseTimes& times) {
  return "Construction: " + std::to_string(times.construction) + " ms\nFind: " + std::to_string(times.find) +
         " ms\nDestruction: " + std::to_string(times.destruction) +
         " ms\nTotal: " + std::to_string(times.total) + " ms\n";
}

// One reading of the bench press's clock, as the trace event carries it: the steady clock in nanoseconds
// as it was read, and again once the process's counters were read (when `counted`).
struct ClockReading {
  std::int64_t ns = 0;
  std::int64_t doneNs = 0;
  bool counted = false;
  std::int64_t cpuNs = 0;
  std::int64_t faults = 0;
  std::int64_t switches = 0;  // involuntary context switches
};

// The bench press's clock, each reading kept. Reserve room for the readings first (one at the start, six
// a pass, one at the end), so that reading the clock inside a phase never allocates.
class ClockTrace {
 public:
  using Clock = std::chrono::steady_clock;

  void reserve(std::size_t readings) { readings_.reserve(readings); }

  Clock::time_point read() {
    const Clock::time_point now = Clock::now();
    ClockReading reading;
    reading.ns = nanos(now);
#if __has_include(<sys/resource.h>)
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) == 0) {
      reading.counted = true;
      reading.cpuNs = (micros(usage.ru_utime) + micros(usage.ru_stime)) * 1000;
      reading.faults = usage.ru_minflt + usage.ru_majflt;
      reading.switches = usage.ru_nivcsw;
    }
#endif
    reading.doneNs = reading.counted ? nanos(Clock::now()) : reading.ns;
    readings_.push_back(reading);
    return now;
  }

  const std::vector<ClockReading>& readings() const noexcept {
    return readings_;
  }

 private:
  static std::int64_t nanos(Clock::time_point at) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(at.time_since_epoch()).count();
  }
#if __has_include(<sys/resource.h>)
  static std::int64_t micros(const timeval& time) {
    return static_cast<std::int64_t>(time.tv_sec) * 1000000 + static_cast<std::int64_t>(time.tv_usec);
  }
#endif

  std::vector<ClockReading> readings_;
};

// Runs the bench press's passes on `work`, adding the search lines to `box`; each reading of the clock
// goes to `trace` when one is given.
template <TreeWork Work>
PhaseTimes benchPasses(Work& work, ListBox& box, int passes, int budget, ClockTrace* trace = nullptr) {
  using Clock = std::chrono::steady_clock;
  struct Search {
    std::string_view label;
    std::string_view name;
  };
  static constexpr Search kSearches[] = {
      {"Search a: ", "a"}, {"Search ax: ", "ax"}, {"Search axv: ", "axv"}, {"Search axve: ", "axve"}};
  constexpr int kMissingSearches = 20;
  const auto now = [trace] { return trace != nullptr ? trace->read() : Clock::now(); };

  box.clear();
  work.release();
  if (trace != nullptr) {
    trace->reserve(2 + 6 * static_cast<std::size_t>(passes));
  }
  Clock::duration construction{};
  Clock::duration find{};
  Clock::duration destruction{};
  const auto start = now();
  for (int pass = 0; pass < passes; ++pass) {
    auto t = now();
    work.fill(budget);
    construction += now() - t;

    t = now();
    for (const Search& search : kSearches) {
      std::string line(search.label);
      line += work.find(search.name);
      box.add(line);
    }
    for (int i = 0; i < kMissingSearches; ++i) {
      static_cast<void>(work.find("X"));
    }
    find += now() - t;

    t = now();
    work.release();
    destruction += now() - t;
  }
  const auto total = now() - start;
  const auto ms = [](Clock::duration span) {
    return static_cast<std::uint64_t>(std::chrono::round<std::chrono::milliseconds>(span).count());
  };
  return {ms(construction), ms(find), ms(destruction), ms(total)};
}

namespace detail {

// One JSON object on one line. Texts are bytes; each is written as the code point of its value.
class JsonLine {
 public:
  JsonLine() : line_("{") {}

  JsonLine& text(std::string_view key, std::string_view value) {
    member(key);
    quoted(value);
    return *this;
  }
  JsonLine& number(std::string_view key, std::int64_t value) {
    member(key);
    line_ += std::to_string(value);
    return *this;
  }
  JsonLine& boolean(std::string_view key, bool value) {
    member(key);
    line_ += value ? "true" : "false";
    return *this;
  }
  JsonLine& beginArray(std::string_view key) {
    member(key);
    line_ += '[';
    first_ = true;
    return *this;
  }
  JsonLine& arrayText(std::string_view value) {
    separate();
    quoted(value);
    return *this;
  }
  JsonLine& beginObject() {
    separate();
    line_ += '{';
    first_ = true;
    return *this;
  }
  JsonLine& endObject() {
    line_ += '}';
    first_ = false;
    return *this;
  }
  JsonLine& endArray() {
    line_ += ']';
    first_ = false;
    return *this;
  }
  void write(std::ostream& out) {
    line_ += "}\n";
    out << line_;
    out.flush();
  }

 private:
  void separate() {
    if (!first_) {
      line_ += ',';
    }
    first_ = false;
  }
  void member(std::string_view key) {
    separate();
    quoted(key);
    line_ += ':';
  }
  void quoted(std::string_view value) {
    static constexpr char kHex[] = "0123456789abcdef";
    line_ += '"';
    for (const char c : value) {
      const auto code = static_cast<unsigned char>(c);
      switch (c) {
        case '"':
          line_ += "\\\"";
          break;
        case '\\':
          line_ += "\\\\";
          break;
        case '\n':
          line_ += "\\n";
          break;
        case '\r':
          line_ += "\\r";
          break;
        case '\t':
          line_ += "\\t";
          break;
        default:
          if (code < 0x20) {
            line_ += "\\u00";
            line_ += kHex[code >> 4];
            line_ += kHex[code & 0xF];
          } else if (code < 0x80) {
            line_ += c;
          } else {
            line_ += static_cast<char>(0xC0 | (code >> 6));
            line_ += static_cast<char>(0x80 | (code & 0x3F));
          }
      }
    }
    line_ += '"';
  }

  std::string line_;
  bool first_ = true;
};

// A command that cannot be carried out, and why.
struct Refusal {
  std::string why;
};

template <TreeWork Work>
class Twin {
 public:
  Twin(Work& work, const TwinOptions& options, std::istream& in, std::ostream& out)
      : work_(work), options_(options), in_(in), out_(out) {}

  int run() {
    JsonLine()
        .text("event", "ready")
        .text("window", options_.window)
        .text("caption", options_.caption)
        .write(out_);
    while (!ending()) {
      readCommand();
    }
    work_.release();
    return 0;
  }

 private:
  static constexpr std::size_t kMaxLine = 64 * 1024;

  enum class Kind { Window, Button, ListBox };
  struct Control {
    std::string_view name;
    std::string_view className;
    Kind kind;
    std::string_view caption;
    int left, top, width, height, tabOrder;
  };

  // The window as the Ostra editions lay it out.
  std::vector<Control> controls() const {
    return {
        {options_.window, "TVantrelTwin", Kind::Window, options_.caption, 192, 107, 256, 428, 0},
        {options_.createButton, "TButton", Kind::Button, "bCreateTree (100 Entries)", 16, 16, 185, 25, 0},
        {options_.benchButton, "TButton", Kind::Button, "bBenchCreate (1 Mio Calls)", 16, 48, 185, 25, 1},
        {options_.listBox, "TListBox", Kind::ListBox, "", 8, 88, 217, 297, 2},
    };
  }

  bool ending() const noexcept { return closing_ || inputEnded_; }

  void readCommand() {
    if (!std::getline(in_, line_)) {
      inputEnded_ = true;
      return;
    }
    if (!line_.empty() && line_.back() == '\r') {
      line_.pop_back();
    }
    try {
      if (line_.size() > kMaxLine) {
        line_.resize(kMaxLine);
        throw Refusal{"command longer than 65536 bytes"};
      }
      execute(words(line_));
    } catch (const Refusal& refusal) {
      refuse(refusal.why);
    } catch (const std::bad_alloc&) {
      refuse("out of memory");
    }
  }

  void refuse(std::string_view why) {
    JsonLine().boolean("ok", false).text("command", line_).text("error", why).write(out_);
  }

  void reply(std::string_view command) { JsonLine().text("reply", command).boolean("ok", true).write(out_); }

  static std::vector<std::string> words(std::string_view line) {
    std::vector<std::string> found;
    std::size_t at = 0;
    while ((at = line.find_first_not_of(" \t", at)) != std::string_view::npos) {
      const std::size_t stop = std::min(line.find_first_of(" \t", at), line.size());
      found.emplace_back(line.substr(at, stop - at));
      at = stop;
    }
    return found;
  }

  void execute(const std::vector<std::string>& command) {
    if (command.empty()) {
      throw Refusal{"empty command"};
    }
    const std::string& name = command.front();
    const auto expect = [&](std::size_t arguments) {
      if (command.size() != arguments + 1) {
        throw Refusal{name + (arguments == 0 ? " takes no argument" : " takes one control")};
      }
    };
    if (name == "controls") {
      expect(0);
      listControls();
    } else if (name == "press") {
      expect(1);
      press(command[1]);
    } else if (name == "read") {
      expect(1);
      read(command[1]);
    } else if (name == "dismiss") {
      expect(0);
      if (openBoxes_ == 0) {
        throw Refusal{"no message box is open"};
      }
      reply("dismiss");
      --openBoxes_;
    } else if (name == "close") {
      expect(0);
      reply("close");
      closing_ = true;
    } else {
      throw Refusal{"unknown command " + name};
    }
  }

  // The control a word names. The twin's controls have names only, so a decimal id names none of them.
  Control lookup(const std::string& word) const {
    const bool isId = !word.empty() && word.find_first_not_of("0123456789") == std::string::npos;
    if (!isId) {
      for (const Control& control : controls()) {
        if (control.name == word) {
          return control;
        }
      }
    }
    throw Refusal{(isId ? "no control with id " : "no control named ") + word};
  }

  void listControls() {
    JsonLine line;
    line.text("reply", "controls").boolean("ok", true).beginArray("controls");
    for (const Control& control : controls()) {
      line.beginObject()
          .text("name", control.name)
          .text("class", control.className)
          .text("kind", control.kind == Kind::Window   ? "window"
                        : control.kind == Kind::Button ? "button"
                                                       : "listbox")
          .number("id", 0)
          .text("caption", control.caption)
          .number("left", control.left)
          .number("top", control.top)
          .number("width", control.width)
          .number("height", control.height)
          .number("tabOrder", control.tabOrder)
          .endObject();
    }
    line.endArray().write(out_);
  }

  void press(const std::string& word) {
    if (openBoxes_ != 0) {
      throw Refusal{"a message box is open"};
    }
    const Control control = lookup(word);
    if (control.kind != Kind::Button) {
      throw Refusal{word + " is not a button"};
    }
    // A failure of the work is the program's, not the protocol's: it shows as an error box, as a
    // desktop program's would, and the press still ends with its reply.
    try {
      if (control.name == options_.createButton) {
        box_.clear();
        work_.release();
        work_.fill(options_.listingBudget);
        work_.list(box_);
        work_.release();
      } else {
        ClockTrace trace;
        const PhaseTimes times = benchPasses(work_, box_, options_.passes, options_.benchBudget, &trace);
        writeTrace(trace);
        showMessage("information", plainReport(times));
      }
    } catch (const std::bad_alloc&) {
      work_.release();
      showMessage("error", "Out of memory.");
    } catch (const std::exception& failure) {
      work_.release();
      showMessage("error", failure.what());
    }
    JsonLine().text("reply", "press").boolean("ok", true).text("control", control.name).write(out_);
  }

  void read(const std::string& word) {
    const Control control = lookup(word);
    if (control.kind != Kind::ListBox) {
      throw Refusal{word + " is not a list box"};
    }
    JsonLine line;
    line.text("reply", "read").boolean("ok", true).text("control", control.name).beginArray("lines");
    for (const std::string& text : box_.lines()) {
      line.arrayText(text);
    }
    line.endArray().write(out_);
  }

  // The trace event: every reading of the press's clock, in order.
  void writeTrace(const ClockTrace& trace) {
    JsonLine line;
    line.text("event", "trace").beginArray("readings");
    for (const ClockReading& reading : trace.readings()) {
      line.beginObject().number("ns", reading.ns).number("doneNs", reading.doneNs);
      if (reading.counted) {
        line.number("cpuNs", reading.cpuNs)
            .number("faults", reading.faults)
            .number("switches", reading.switches);
      }
      line.endObject();
    }
    line.endArray().write(out_);
  }

  // A modal box: commands are answered until it is dismissed, the twin is closed or input ends.
  void showMessage(std::string_view kind, std::string_view text) {
    JsonLine()
        .text("event", "message")
        .text("kind", kind)
        .text("title", options_.caption)
        .text("text", text)
        .write(out_);
    if (ending()) {
      return;
    }
    const int depth = ++openBoxes_;
    while (openBoxes_ >= depth && !ending()) {
      readCommand();
    }
    openBoxes_ = depth - 1;
  }

  Work& work_;
  const TwinOptions& options_;
  std::istream& in_;
  std::ostream& out_;
  ListBox box_;
  std::string line_;
  int openBoxes_ = 0;
  bool closing_ = false;
  bool inputEnded_ = false;
};

}  // namespace detail

// Shows the twin's window on standard input and output until it is closed or input ends; returns the
// program's exit status.
template <TreeWork Work>
int runTwin(Work& work, const TwinOptions& options = {}) {
  std::ios::sync_with_stdio(false);
  return detail::Twin<Work>(work, options, std::cin, std::cout).run();
}

// The same on other streams, for tests.
template <TreeWork Work>
int runTwin(Work& work, const TwinOptions& options, std::istream& in, std::ostream& out) {
  return detail::Twin<Work>(work, options, in, out).run();
}

}  // namespace vantrel
