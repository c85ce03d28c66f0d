// The tree operations that the Merrow window times, one program per edition (merrow-oop-bench,
// merrow-plain-bench): each links its own entries behind the same window, and times them by the loops
// every family shares. FillTree seeds the generator with the calendar second, as the window's fill does,
// so the trees differ from second to second.
#include <benchmark/benchmark.h>

#include "bench/common/bench_window.h"
#include "bench/common/tree_bench_loops.h"
#include "merrow/window.h"
#include "merrow/window_peer.h"
#include "vantrel/microbenchmark.h"

namespace {

void FillTree(benchmark::State& state) {
  const bench::BenchWindow window(Form1);
  TForm1Peer peer(window.Form());
  bench::TimeFills(state, peer);
}
BENCHMARK(FillTree)->Apply(vantrel::entryBudgets);

void FindPathMiss(benchmark::State& state) {
  const bench::BenchWindow window(Form1);
  TForm1Peer peer(window.Form());
  peer.ResetRoot();
  bench::TimeMisses(state, peer, String("X"));
}
BENCHMARK(FindPathMiss)->Apply(vantrel::entryBudgets);

// Timed as the window times it: merrow-plain's ResetRoot also makes the fresh root.
void ResetRoot(benchmark::State& state) {
  const bench::BenchWindow window(Form1);
  TForm1Peer peer(window.Form());
  peer.ResetRoot();
  bench::TimeResets(state, peer);
}
BENCHMARK(ResetRoot)->Apply(vantrel::entryBudgets);

}  // namespace
