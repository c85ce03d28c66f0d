// The tree's phases as `vantrel scale` reads them: FillTree, FindPathMiss and ResetRoot at the budgets
// 1000 to 1000000, each iteration timing its phase alone, with the counters `entries` (made, searched or
// released per iteration), `ns_per_entry` (the phase's wall time per entry) and `peak_rss_kib` (the
// process's own peak resident memory, which a runner sampling it from outside may miss).
#include <chrono>
#include <cstdint>
#include <fstream>
#include <random>
#include <string>
#include <utility>

#include <benchmark/benchmark.h>

#include "tree.h"

namespace {

void Budgets(benchmark::internal::Benchmark* benchmark) {
  benchmark->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond);
}

// This process's VmHWM, in KiB; 0 when it cannot be read.
double ownPeakResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("VmHWM:")) {
      return std::stod(line.substr(6));
    }
  }
  return 0;
}

// Clocks the phase itself too, so that ns_per_entry holds the phase alone, without the work that
// prepares it under a paused timer.
class Tally {
 public:
  explicit Tally(benchmark::State& state) noexcept : state_(state) {}
  Tally(const Tally&) = delete;
  Tally& operator=(const Tally&) = delete;

  // Runs `phase`, which returns the entries it made, searched or released.
  template <class Phase>
  void time(Phase&& phase) {
    const auto start = std::chrono::steady_clock::now();
    const std::int64_t entries = std::forward<Phase>(phase)();
    const auto stop = std::chrono::steady_clock::now();
    nanoseconds_ += std::chrono::duration<double, std::nano>(stop - start).count();
    entries_ += entries;
  }

  void report() {
    state_.counters["entries"] =
        benchmark::Counter(static_cast<double>(entries_), benchmark::Counter::kAvgIterations);
    state_.counters["ns_per_entry"] = entries_ > 0 ? nanoseconds_ / static_cast<double>(entries_) : 0.0;
    if (const double peak = ownPeakResidentKiB(); peak > 0) {
      state_.counters["peak_rss_kib"] = peak;
    }
  }

 private:
  benchmark::State& state_;
  std::int64_t entries_ = 0;
  double nanoseconds_ = 0;
};

// The same seed in every benchmark and run, so that each grows the same trees.
constexpr std::mt19937::result_type kSeed = 1;

// The entries the last fill of `budget` made: the budget and its overshoot.
std::int64_t made(const modern::Tree& tree, int budget) {
  return std::int64_t{budget} - tree.remaining();
}

void FillTree(benchmark::State& state) {
  modern::Tree tree(kSeed);
  const auto budget = static_cast<int>(state.range(0));
  Tally tally(state);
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
BENCHMARK(FillTree)->Apply(Budgets);

// A name that no generated entry has: the search compares every entry's name once.
void FindPathMiss(benchmark::State& state) {
  modern::Tree tree(kSeed);
  const auto budget = static_cast<int>(state.range(0));
  tree.fill(budget);
  const std::int64_t entries = made(tree, budget);
  Tally tally(state);
  for (auto _ : state) {
    tally.time([&] {
      benchmark::DoNotOptimize(tree.find("X"));
      return entries;
    });
  }
  tally.report();
}
BENCHMARK(FindPathMiss)->Apply(Budgets);

void ResetRoot(benchmark::State& state) {
  modern::Tree tree(kSeed);
  const auto budget = static_cast<int>(state.range(0));
  Tally tally(state);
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
BENCHMARK(ResetRoot)->Apply(Budgets);

}  // namespace
