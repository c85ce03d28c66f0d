// The tree operations that the Kestle dialog times (kestle-oop-bench), timed by the loops every family
// shares. Each fill seeds the generator with the calendar second, as the program's does, so trees differ
// between seconds; the counters count the entries each one has.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>

#include <benchmark/benchmark.h>

#include "bench/common/tree_bench_loops.h"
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

// The dialog's tree is released before the dialog goes, as the program releases it.
void FillTree(benchmark::State& state) {
  BenchDialog dialog;
  CVantrelDlgPeer peer(dialog.Dialog());
  bench::TimeFills(state, peer);
  peer.ResetRoot();
}
BENCHMARK(FillTree)->Apply(vantrel::entryBudgets);

void FindPathMiss(benchmark::State& state) {
  BenchDialog dialog;
  CVantrelDlgPeer peer(dialog.Dialog());
  bench::TimeMisses(state, peer, framework::String("X"));
  peer.ResetRoot();
}
BENCHMARK(FindPathMiss)->Apply(vantrel::entryBudgets);

void ResetRoot(benchmark::State& state) {
  BenchDialog dialog;
  CVantrelDlgPeer peer(dialog.Dialog());
  bench::TimeResets(state, peer);
}
BENCHMARK(ResetRoot)->Apply(vantrel::entryBudgets);

}  // namespace
