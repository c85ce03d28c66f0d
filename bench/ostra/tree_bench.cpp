// The tree operations that the Ostra window times, one program per edition (ostra-oop-bench,
// ostra-plain-bench): each links its own entries behind the same window. Every edition's bench program
// holds FillTree, FindPathMiss and ResetRoot at the budgets of vantrel::entryBudgets, with the counters of
// vantrel::EntryTally.
#include <cstdint>

#include <benchmark/benchmark.h>

#include "bench/common/bench_window.h"
#include "components/random.h"
#include "ostra/window.h"
#include "ostra/window_peer.h"
#include "vantrel/microbenchmark.h"

namespace {

// The window's peer on a fresh root, the generator seeded alike: every edition and every run grows the
// same trees.
TVTFormPeer FreshPeer(const bench::BenchWindow<TVTForm>& window) {
  RandSeed = 1;
  TVTFormPeer peer(window.Form());
  peer.ResetRoot();
  return peer;
}

// The entries a fill of `budget` made below a fresh root: the budget and its overshoot, which leaves
// FRemaining below 0 by as many entries as were made beyond it.
std::int64_t Filled(TVTFormPeer& peer, int budget) {
  return std::int64_t{budget} - peer.Remaining();
}

void FillTree(benchmark::State& state) {
  const bench::BenchWindow window(VTForm);
  TVTFormPeer peer = FreshPeer(window);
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
  const bench::BenchWindow window(VTForm);
  TVTFormPeer peer = FreshPeer(window);
  const auto budget = static_cast<int>(state.range(0));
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

void ResetRoot(benchmark::State& state) {
  const bench::BenchWindow window(VTForm);
  TVTFormPeer peer = FreshPeer(window);
  const auto budget = static_cast<int>(state.range(0));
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
