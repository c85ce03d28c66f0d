// The tree's phases as `vantrel scale` reads them: FillTree, FindPathMiss and ResetRoot at the budgets of
// vantrel::entryBudgets (1000 to 1000000), each iteration timing its phase alone, with the counters of
// vantrel::EntryTally (`entries`, `ns_per_entry` and the process's own `peak_rss_kib`).
#include <cstdint>
#include <random>

#include <benchmark/benchmark.h>

#include "tree.h"
#include "vantrel/microbenchmark.h"

namespace {

// The same seed in every benchmark and run, so that each grows the same trees.
constexpr std::mt19937::result_type kSeed = 1;

// The entries the last fill of `budget` made: the budget and its overshoot.
std::int64_t made(const modern::Tree& tree, int budget) {
  return std::int64_t{budget} - tree.remaining();
}

void FillTree(benchmark::State& state) {
  modern::Tree tree(kSeed);
  const auto budget = static_cast<int>(state.range(0));
  vantrel::EntryTally tally(state);
  for (auto _ : state) {
    state.PauseTiming();
    tree.release();
    state.ResumeTiming();
    tally.time([&] {
      tree.fill(budget);
      return made(tree, budget);
    });
  }
  tally.report();
}
BENCHMARK(FillTree)->Apply(vantrel::entryBudgets);

// A name that no generated entry has: the search compares every entry's name once.
void FindPathMiss(benchmark::State& state) {
  modern::Tree tree(kSeed);
  const auto budget = static_cast<int>(state.range(0));
  tree.fill(budget);
  const std::int64_t entries = made(tree, budget);
  vantrel::EntryTally tally(state);
  for (auto _ : state) {
    tally.time([&] {
      benchmark::DoNotOptimize(tree.find("X"));
      return entries;
    });
  }
  tally.report();
}
BENCHMARK(FindPathMiss)->Apply(vantrel::entryBudgets);

void ResetRoot(benchmark::State& state) {
  modern::Tree tree(kSeed);
  const auto budget = static_cast<int>(state.range(0));
  vantrel::EntryTally tally(state);
  for (auto _ : state) {
    state.PauseTiming();
    tree.fill(budget);
    const std::int64_t entries = made(tree, budget);
    state.ResumeTiming();
    tally.time([&] {
      tree.release();
      return entries;
    });
  }
  tally.report();
}
BENCHMARK(ResetRoot)->Apply(vantrel::entryBudgets);

}  // namespace
