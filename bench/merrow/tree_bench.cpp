// The tree operations that the Merrow window times, one program per edition (merrow-oop-bench,
// merrow-plain-bench): each links its own entries behind the same window. Every edition's bench program
// holds FillTree, FindPathMiss and ResetRoot at the budgets of vantrel::entryBudgets, with the counters of
// vantrel::EntryTally. FillTree seeds the generator with the calendar second, as the window's fill does,
// so the trees differ from second to second.
#include <cstdint>

#include <benchmark/benchmark.h>

#include "bench/common/bench_window.h"
#include "merrow/window.h"
#include "merrow/window_peer.h"
#include "vantrel/microbenchmark.h"

namespace {

// The entries a fill of `budget` made below a fresh root: the budget and its overshoot, which leaves
// Remaining below 0 by as many entries as were made beyond it.
std::int64_t Filled(TForm1Peer& peer, int budget) {
  return std::int64_t{budget} - peer.Remaining();
}

void FillTree(benchmark::State& state) {
  const bench::BenchWindow window(Form1);
  TForm1Peer peer(window.Form());
  const auto budget = static_cast<int>(state.range(0));
  vantrel::EntryTally tally(state);
  for (auto _ : state) {
    state.PauseTiming();
    peer.ResetRoot();
    state.ResumeTiming();
    tally.time([&] {
      peer.FillTree(budget);
      return Filled(peer, budget);
    });
  }
  tally.report();
}
BENCHMARK(FillTree)->Apply(vantrel::entryBudgets);

// A name that no generated entry has: the search compares every entry's name once.
void FindPathMiss(benchmark::State& state) {
  const bench::BenchWindow window(Form1);
  TForm1Peer peer(window.Form());
  const auto budget = static_cast<int>(state.range(0));
  peer.ResetRoot();
  peer.FillTree(budget);
  const std::int64_t entries = Filled(peer, budget);
  const String missing = "X";
  vantrel::EntryTally tally(state);
  for (auto _ : state) {
    tally.time([&] {
      benchmark::DoNotOptimize(peer.FindPath(peer.Root(), missing));
      return entries;
    });
  }
  tally.report();
}
BENCHMARK(FindPathMiss)->Apply(vantrel::entryBudgets);

// Timed as the window times it: merrow-plain's ResetRoot also makes the fresh root.
void ResetRoot(benchmark::State& state) {
  const bench::BenchWindow window(Form1);
  TForm1Peer peer(window.Form());
  const auto budget = static_cast<int>(state.range(0));
  peer.ResetRoot();
  vantrel::EntryTally tally(state);
  for (auto _ : state) {
    state.PauseTiming();
    peer.FillTree(budget);
    const std::int64_t entries = Filled(peer, budget);
    state.ResumeTiming();
    tally.time([&] {
      peer.ResetRoot();
      return entries;
    });
  }
  tally.report();
}
BENCHMARK(ResetRoot)->Apply(vantrel::entryBudgets);

}  // namespace
