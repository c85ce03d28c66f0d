// The tree operations that the Ostra window times, one program per edition: each links its own entries
// behind the same window.
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include <benchmark/benchmark.h>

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
    RandSeed = 1;
    Peer().ResetRoot();
  }
  // The empty script closes the window at once, which destroys it with its tree.
  ~BenchWindow() { Application->Run(); }
  BenchWindow(const BenchWindow&) = delete;
  BenchWindow& operator=(const BenchWindow&) = delete;

  TVTFormPeer Peer() const noexcept { return TVTFormPeer(*VTForm); }
  void ClearList() { VTForm->ListBox1->Clear(); }

 private:
  std::istringstream in_;
  std::ostringstream out_;
};

void FillTree(benchmark::State& state) {
  BenchWindow window;
  TVTFormPeer peer = window.Peer();
  for (auto _ : state) {
    state.PauseTiming();
    peer.ResetRoot();
    state.ResumeTiming();
    peer.FillTree(static_cast<int>(state.range(0)));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(FillTree)->Arg(100000)->Unit(benchmark::kMillisecond);

// A name that no generated entry has: the search visits the whole tree.
void FindPathMissing(benchmark::State& state) {
  BenchWindow window;
  TVTFormPeer peer = window.Peer();
  peer.FillTree(static_cast<int>(state.range(0)));
  const String missing = "X";
  for (auto _ : state) {
    benchmark::DoNotOptimize(peer.FindPath(peer.Root(), missing));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(FindPathMissing)->Arg(100000)->Unit(benchmark::kMillisecond);

void ResetRoot(benchmark::State& state) {
  BenchWindow window;
  TVTFormPeer peer = window.Peer();
  for (auto _ : state) {
    state.PauseTiming();
    peer.FillTree(static_cast<int>(state.range(0)));
    state.ResumeTiming();
    peer.ResetRoot();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(ResetRoot)->Arg(100000)->Unit(benchmark::kMillisecond);

void ListTree(benchmark::State& state) {
  BenchWindow window;
  TVTFormPeer peer = window.Peer();
  peer.FillTree(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    peer.ListTree(peer.Root(), 1);
    state.PauseTiming();
    window.ClearList();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(ListTree)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace
