// The tree operations that the Kestle dialog times (kestle-oop-bench): FillTree, FindPathMiss and
// ResetRoot at the budgets of vantrel::entryBudgets, with the counters of vantrel::EntryTally. Each fill
// seeds the generator with the calendar second, as the program's does, so trees differ between seconds;
// the counters count the entries each one has.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>

#include <benchmark/benchmark.h>

#include "display/headless/headless_display.h"
#include "framework/application.h"
#include "kestle/dialog.h"
#include "kestle/dialog_peer.h"
#include "vantrel/microbenchmark.h"

namespace {

// The dialog on a headless display with no script, connected to the program's application object: its
// list box keeps the lines in memory, and the empty script ends the modal loop when the bench dialog
// goes. A dialog that cannot be made ends the benchmark program, which has nothing to measure then.
class BenchDialog {
 public:
  BenchDialog() {
    framework::Application* const application = framework::GetApplication();
    if (application == nullptr) {
      Fail("no application object");
    }
    application->Connect(display::makeHeadlessDisplay(in_, out_));
    dialog_ = std::make_unique<CVantrelDlg>();
    if (!dialog_->Create()) {
      Fail("the dialog could not be made");
    }
  }
  ~BenchDialog() {
    dialog_->RunModalLoop();
    dialog_->DestroyWindow();
    dialog_.reset();
    framework::GetApplication()->Disconnect();
  }
  BenchDialog(const BenchDialog&) = delete;
  BenchDialog& operator=(const BenchDialog&) = delete;

  CVantrelDlg& Dialog() noexcept { return *dialog_; }

 private:
  [[noreturn]] static void Fail(const char* cause) {
    std::fprintf(stderr, "%s\n", cause);
    std::abort();
  }

  std::istringstream in_;
  std::ostringstream out_;
  std::unique_ptr<CVantrelDlg> dialog_;
};

// The entries a fill of `budget` made below a fresh root: the budget and its overshoot, which leaves
// m_nRemaining below 0 by as many entries as were made beyond it.
std::int64_t Filled(CVantrelDlgPeer& peer, int budget) {
  return std::int64_t{budget} - peer.Remaining();
}

void FillTree(benchmark::State& state) {
  BenchDialog dialog;
  CVantrelDlgPeer peer(dialog.Dialog());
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
  peer.ResetRoot();
  tally.report();
}
BENCHMARK(FillTree)->Apply(vantrel::entryBudgets);

// A name that no generated entry has: the search compares every entry's name once.
void FindPathMiss(benchmark::State& state) {
  BenchDialog dialog;
  CVantrelDlgPeer peer(dialog.Dialog());
  const auto budget = static_cast<int>(state.range(0));
  peer.FillTree(budget);
  const std::int64_t entries = Filled(peer, budget);
  const framework::String missing = "X";
  vantrel::EntryTally tally(state);
  for (auto _ : state) {
    tally.time([&] {
      benchmark::DoNotOptimize(peer.FindPath(peer.Root(), missing));
      return entries;
    });
  }
  peer.ResetRoot();
  tally.report();
}
BENCHMARK(FindPathMiss)->Apply(vantrel::entryBudgets);

void ResetRoot(benchmark::State& state) {
  BenchDialog dialog;
  CVantrelDlgPeer peer(dialog.Dialog());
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
