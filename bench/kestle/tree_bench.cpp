// The tree operations that the Kestle dialog times (kestle-oop-bench): FillTree, FindPathMiss and
// ResetRoot at the budgets of bench::EntryBudgets, with the counters of bench::EntryTally. Each fill
// seeds the generator with the calendar second, as the program's does, so trees differ between seconds;
// the counters count the entries each one has.
#include <cstdint>

#include <benchmark/benchmark.h>

#include "bench/common/entry_tally.h"
#include "tests/kestle/dialog_peer.h"
#include "tests/kestle/dialog_session.h"

namespace {

// The entries a fill of `budget` made below a fresh root: the budget and its overshoot, which leaves
// m_nRemaining below 0 by as many entries as were made beyond it.
std::int64_t Filled(CVantrelDlgPeer& peer, int budget) {
  return std::int64_t{budget} - peer.Remaining();
}

void FillTree(benchmark::State& state) {
  DialogSession session;
  CVantrelDlgPeer peer(session.Dialog());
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
  peer.ResetRoot();
  tally.Report();
}
BENCHMARK(FillTree)->Apply(bench::EntryBudgets);

// A name that no generated entry has: the search compares every entry's name once.
void FindPathMiss(benchmark::State& state) {
  DialogSession session;
  CVantrelDlgPeer peer(session.Dialog());
  const auto budget = static_cast<int>(state.range(0));
  peer.FillTree(budget);
  const std::int64_t entries = Filled(peer, budget);
  const framework::String missing = "X";
  bench::EntryTally tally(state);
  for (auto _ : state) {
    tally.Time([&] {
      benchmark::DoNotOptimize(peer.FindPath(peer.Root(), missing));
      return entries;
    });
  }
  peer.ResetRoot();
  tally.Report();
}
BENCHMARK(FindPathMiss)->Apply(bench::EntryBudgets);

void ResetRoot(benchmark::State& state) {
  DialogSession session;
  CVantrelDlgPeer peer(session.Dialog());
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
