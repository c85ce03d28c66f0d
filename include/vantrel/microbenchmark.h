// The counters that `vantrel scale` reads from a tree microbenchmark on Google Benchmark, and the budgets
// it runs it at. Header-only; C++20, the standard library and Google Benchmark (the CMake target
// vantrel::microbenchmark brings it).
//
//   void FillTree(benchmark::State& state) {
//     Tree tree;
//     const auto budget = static_cast<int>(state.range(0));
//     vantrel::EntryTally tally(state);
//     for (auto _ : state) {
//       state.PauseTiming();
//       tree.release();
//       state.ResumeTiming();
//       tally.time([&] { return tree.fill(budget); });  // the entries made
//     }
//     tally.report();
//   }
//   BENCHMARK(FillTree)->Apply(vantrel::entryBudgets);
//
// The counters: `entries`, the entries made (FillTree), searched (FindPathMiss) or released (ResetRoot)
// per iteration; `ns_per_entry`, the timed phase's wall time divided by those entries; and
// `peak_rss_kib`, the process's own peak resident memory, read by the process itself, since a runner
// that samples it from outside may miss a program that ends between two samples.
//
// Each iteration times only its phase: the work that prepares it (the fill before a release, the
// release before a fill) runs with the timer paused, and the phase is also clocked here, so that
// ns_per_entry holds the phase alone.
#pragma once

#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>
#include <utility>

#include <benchmark/benchmark.h>

namespace vantrel {

// The budgets at which `vantrel scale` runs FillTree, FindPathMiss and ResetRoot: 1000 to 1000000.
inline void entryBudgets(benchmark::internal::Benchmark* benchmark) {
  benchmark->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond);
}

// The peak resident memory of this process (VmHWM of /proc/self/status), in KiB; 0 when it cannot be read.
inline double ownPeakResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("VmHWM:")) {
      return std::stod(line.substr(6));
    }
  }
  return 0;
}

class EntryTally {
 public:
  explicit EntryTally(benchmark::State& state) noexcept : state_(state) {}
  EntryTally(const EntryTally&) = delete;
  EntryTally& operator=(const EntryTally&) = delete;

  // Runs `phase` as the timed part of one iteration; it returns the entries it made, searched or released.
  template <class Phase>
  void time(Phase&& phase) {
    const auto start = std::chrono::steady_clock::now();
    const std::int64_t entries = std::forward<Phase>(phase)();
    const auto stop = std::chrono::steady_clock::now();
    nanoseconds_ += std::chrono::duration<double, std::nano>(stop - start).count();
    entries_ += entries;
  }

  // Sets the counters; call once, after the loop.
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

}  // namespace vantrel
