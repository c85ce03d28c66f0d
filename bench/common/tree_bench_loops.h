// The timed loops of every family's tree benchmarks (FillTree, FindPathMiss, ResetRoot at the budgets of
// vantrel::entryBudgets), over a window's or dialog's peer: each family's program sets its window up and
// hands its peer here. The counters count the entries each timed tree has.
#pragma once

#include <cstdint>

#include <benchmark/benchmark.h>

#include "vantrel/microbenchmark.h"

namespace bench {

// The entries a fill of `budget` made below a fresh root: the budget and its overshoot, which leaves the
// peer's Remaining() below 0 by as many entries as were made beyond it.
template <class Peer>
std::int64_t Filled(Peer& peer, int budget) {
  return std::int64_t{budget} - peer.Remaining();
}

// Each fill below a fresh root, the reset before it untimed.
template <class Peer>
void TimeFills(benchmark::State& state, Peer& peer) {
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

// One tree filled below the peer's root as it is, then searched for `missing`, a name no generated
// entry has, so that the search compares every entry's name once.
template <class Peer, class Name>
void TimeMisses(benchmark::State& state, Peer& peer, const Name& missing) {
  const auto budget = static_cast<int>(state.range(0));
  peer.FillTree(budget);
  const std::int64_t entries = Filled(peer, budget);
  vantrel::EntryTally tally(state);
  for (auto _ : state) {
    tally.time([&] {
      benchmark::DoNotOptimize(peer.FindPath(peer.Root(), missing));
      return entries;
    });
  }
  tally.report();
}

// Each release of a whole tree, timed as the window times it; the fill before it untimed.
template <class Peer>
void TimeResets(benchmark::State& state, Peer& peer) {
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

}  // namespace bench
