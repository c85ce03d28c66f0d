// The tree operations that the Merrow window times, one program per edition (merrow-oop-bench,
// merrow-plain-bench): each links its own entries behind the same window. Every edition's bench program
// holds FillTree, FindPathMiss and ResetRoot at the budgets of bench::EntryBudgets, with the counters of
// bench::EntryTally. FillTree seeds the generator with the calendar second, as the window's fill does,
// so the trees differ from second to second.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include <benchmark/benchmark.h>

#include "bench/common/entry_tally.h"
#include "components/application.h"
#include "display/headless/headless_display.h"
#include "merrow/window.h"
#include "tests/merrow/window_peer.h"

namespace {

// The main window on a headless display with no script: its list box keeps the lines in memory.
class BenchWindow {
 public:
  BenchWindow() {
    Application->Initialize(display::makeHeadlessDisplay(in_, out_));
    Application->CreateForm(Form1);
    if (Form1 == nullptr) {
      std::fputs("TForm1 did not load\n", stderr);
      std::abort();
    }
  }
  // The empty script closes the window at once, which destroys it with its tree.
  ~BenchWindow() { Application->Run(); }
  BenchWindow(const BenchWindow&) = delete;
  BenchWindow& operator=(const BenchWindow&) = delete;

  TForm1Peer Peer() const noexcept { return TForm1Peer(*Form1); }

 private:
  std::istringstream in_;
  std::ostringstream out_;
};

// The entries a fill of `budget` made below a fresh root: the budget and its overshoot, which leaves
// Remaining below 0 by as many entries as were made beyond it.
std::int64_t Filled(TForm1Peer& peer, int budget) {
  return std::int64_t{budget} - peer.Remaining();
}

void FillTree(benchmark::State& state) {
  BenchWindow window;
  TForm1Peer peer = window.Peer();
  const auto budget = static_cast<int>(state.range(0));
  bench::EntryTally tally(state);
  for (auto _ : state) {
    state.PauseTiming();
    peer.ResetRoot();
    state.ResumeTiming();
    tally.Time([&] {
      peer.FillTree(budget);
      return Filled(peer, budget);
    });
  }
  tally.Report();
}
BENCHMARK(FillTree)->Apply(bench::EntryBudgets);

// A name that no generated entry has: the search compares every entry's name once.
void FindPathMiss(benchmark::State& state) {
  BenchWindow window;
  TForm1Peer peer = window.Peer();
  const auto budget = static_cast<int>(state.range(0));
  peer.ResetRoot();
  peer.FillTree(budget);
  const std::int64_t entries = Filled(peer, budget);
  const String missing = "X";
  bench::EntryTally tally(state);
  for (auto _ : state) {
    tally.Time([&] {
      benchmark::DoNotOptimize(peer.FindPath(peer.Root(), missing));
      return entries;
    });
  }
  tally.Report();
}
BENCHMARK(FindPathMiss)->Apply(bench::EntryBudgets);

// Timed as the window times it: merrow-plain's ResetRoot also makes the fresh root.
void ResetRoot(benchmark::State& state) {
  BenchWindow window;
  TForm1Peer peer = window.Peer();
  const auto budget = static_cast<int>(state.range(0));
  peer.ResetRoot();
  bench::EntryTally tally(state);
  for (auto _ : state) {
    state.PauseTiming();
    peer.FillTree(budget);
    const std::int64_t entries = Filled(peer, budget);
    state.ResumeTiming();
    tally.Time([&] {
      peer.ResetRoot();
      return entries;
    });
  }
  tally.Report();
}
BENCHMARK(ResetRoot)->Apply(bench::EntryBudgets);

}  // namespace
