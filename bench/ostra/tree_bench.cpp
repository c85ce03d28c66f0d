// The tree operations that the Ostra window times, one program per edition (ostra-oop-bench,
// ostra-plain-bench): each links its own entries behind the same window. Every edition's bench program
// holds FillTree, FindPathMiss and ResetRoot at the budgets of bench::EntryBudgets, with the counters of
// bench::EntryTally.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include <benchmark/benchmark.h>

#include "bench/common/entry_tally.h"
#include "components/application.h"
#include "components/random.h"
#include "display/headless/headless_display.h"
#include "ostra/window.h"
#include "tests/ostra/window_peer.h"

namespace {

// The main window on a headless display with no script: its list box keeps the lines in memory.
class BenchWindow {
 public:
  BenchWindow() {
    Application->Initialize(display::makeHeadlessDisplay(in_, out_));
    Application->CreateForm(VTForm);
    if (VTForm == nullptr) {
      std::fputs("TVTForm did not load\n", stderr);
      std::abort();
    }
    // Every edition and every run grows the same trees.
    RandSeed = 1;
    Peer().ResetRoot();
  }
  // The empty script closes the window at once, which destroys it with its tree.
  ~BenchWindow() { Application->Run(); }
  BenchWindow(const BenchWindow&) = delete;
  BenchWindow& operator=(const BenchWindow&) = delete;

  TVTFormPeer Peer() const noexcept { return TVTFormPeer(*VTForm); }

 private:
  std::istringstream in_;
  std::ostringstream out_;
};

// The entries a fill of `budget` made below a fresh root: the budget and its overshoot, which leaves
// FRemaining below 0 by as many entries as were made beyond it.
std::int64_t Filled(TVTFormPeer& peer, int budget) {
  return std::int64_t{budget} - peer.Remaining();
}

void FillTree(benchmark::State& state) {
  BenchWindow window;
  TVTFormPeer peer = window.Peer();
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
  TVTFormPeer peer = window.Peer();
  const auto budget = static_cast<int>(state.range(0));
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

void ResetRoot(benchmark::State& state) {
  BenchWindow window;
  TVTFormPeer peer = window.Peer();
  const auto budget = static_cast<int>(state.range(0));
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
