// The tree operations that the Ostra window times, one program per edition (ostra-oop-bench,
// ostra-plain-bench): each links its own entries behind the same window, and times them by the loops
// every family shares.
#include <benchmark/benchmark.h>

#include "bench/common/bench_window.h"
#include "bench/common/tree_bench_loops.h"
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

void FillTree(benchmark::State& state) {
  const bench::BenchWindow window(VTForm);
  TVTFormPeer peer = FreshPeer(window);
  bench::TimeFills(state, peer);
}
BENCHMARK(FillTree)->Apply(vantrel::entryBudgets);

void FindPathMiss(benchmark::State& state) {
  const bench::BenchWindow window(VTForm);
  TVTFormPeer peer = FreshPeer(window);
  bench::TimeMisses(state, peer, String("X"));
}
BENCHMARK(FindPathMiss)->Apply(vantrel::entryBudgets);

void ResetRoot(benchmark::State& state) {
  const bench::BenchWindow window(VTForm);
  TVTFormPeer peer = FreshPeer(window);
  bench::TimeResets(state, peer);
}
BENCHMARK(ResetRoot)->Apply(vantrel::entryBudgets);

}  // namespace
