// The window of every reference program: on the display, as the editions' twins are, so that the runner
// presses its "bBenchCreate" and reads its report like any edition's. A press runs the editions' ten
// passes (fill 100000, the four searches with their list-box lines and twenty searches for "X", release),
// each phase timed on the steady clock, and shows the sums in the Ostra report's format.
//
// An engine offers ResetRoot(), FillTree(count) and FindPath(name) -> a path with View(), and names its
// search key type Name, made from a string_view. The three are kept out of line and uncloned
// ([[gnu::noipa]]), so that `vantrel bench --count instructions` finds each phase under its own name.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>

#include "display/display.h"

namespace reference {

// A seed from the clock, mixed, as the editions seed theirs at start-up.
inline std::uint64_t ClockSeed() noexcept {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::uint64_t seed =
      static_cast<std::uint64_t>(now.tv_sec) * 1000000000u + static_cast<std::uint64_t>(now.tv_nsec);
  seed = (seed ^ (seed >> 30)) * 0xbf58476d1ce4e5b9u;
  seed = (seed ^ (seed >> 27)) * 0x94d049bb133111ebu;
  return seed ^ (seed >> 31);
}

// "label" padded to 25, a tab, minutes:seconds:milliseconds of the hour, CR LF.
inline std::string PhaseLine(std::string_view label, std::chrono::nanoseconds span) {
  const auto ms = static_cast<long long>(std::chrono::round<std::chrono::milliseconds>(span).count());
  char line[64];
  std::snprintf(line, sizeof line, "%-25.*s\t%02lld:%02lld:%03lld\r\n", static_cast<int>(label.size()),
                label.data(), ms / 60000 % 60, ms / 1000 % 60, ms % 1000);
  return line;
}

template <class Engine>
void BenchPasses(Engine& engine, display::Display& display, display::Handle listBox) {
  using Clock = std::chrono::steady_clock;
  constexpr int kPasses = 10;
  constexpr int kBudget = 100000;
  constexpr int kMissingSearches = 20;
  struct Search {
    std::string label;
    typename Engine::Name name;
  };
  const Search searches[] = {{"Search a: ", typename Engine::Name("a")},
                             {"Search ax: ", typename Engine::Name("ax")},
                             {"Search axv: ", typename Engine::Name("axv")},
                             {"Search axve: ", typename Engine::Name("axve")}};
  const typename Engine::Name missing("X");

  display.clearLines(listBox);
  engine.ResetRoot();
  Clock::duration construction{};
  Clock::duration find{};
  Clock::duration destruction{};
  const auto start = Clock::now();
  for (int pass = 0; pass < kPasses; ++pass) {
    auto t = Clock::now();
    engine.FillTree(kBudget);
    construction += Clock::now() - t;

    t = Clock::now();
    for (const Search& search : searches) {
      display.addLine(listBox, search.label + std::string(engine.FindPath(search.name).View()));
    }
    for (int i = 0; i < kMissingSearches; ++i) {
      engine.FindPath(missing);
    }
    find += Clock::now() - t;

    display.updateNow(listBox);

    t = Clock::now();
    engine.ResetRoot();
    destruction += Clock::now() - t;
  }
  const auto total = Clock::now() - start;
  const std::string report = PhaseLine("Time:", total) + PhaseLine("Construction:", construction) +
                             PhaseLine("Destruction:", destruction) + PhaseLine("Find:", find);
  display.showMessageBox("Reference", report, display::MessageKind::Information);
}

// Runs the reference's window until it is closed; `caption` says which reference it is.
template <class Engine>
int RunReference(const char* caption) {
  Engine engine;
  const auto display = display::connect();
  display::WindowParams window;
  window.name = "VTForm";
  window.className = "TReference";
  window.caption = caption;
  window.frame = {192, 107, 256, 428};
  const display::Handle form = display->createWindow(window);
  display::ControlParams button;
  button.kind = display::ControlKind::Button;
  button.name = "bBenchCreate";
  button.className = "TButton";
  button.caption = "bBenchCreate (1 Mio Calls)";
  button.bounds = {16, 48, 185, 25};
  const display::Handle bench = display->createControl(form, button);
  display::ControlParams list;
  list.kind = display::ControlKind::ListBox;
  list.name = "ListBox1";
  list.className = "TListBox";
  list.bounds = {8, 88, 217, 297};
  list.tabOrder = 2;
  const display::Handle listBox = display->createControl(form, list);
  display->setClickHandler(bench, [&] { BenchPasses(engine, *display, listBox); });
  return display->run(form);
}

}  // namespace reference
