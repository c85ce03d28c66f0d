// A microbenchmark of someone else's, with the counters `vantrel scale` reads: a fill of a vector, one
// element per entry of the budget.
#include <cstdint>
#include <vector>

#include <vantrel/microbenchmark.h>

namespace {

void FillTree(benchmark::State& state) {
  std::vector<std::int64_t> entries;
  const std::int64_t budget = state.range(0);
  vantrel::EntryTally tally(state);
  for (auto _ : state) {
    state.PauseTiming();
    entries = {};
    state.ResumeTiming();
    tally.time([&] {
      for (std::int64_t i = 0; i < budget; ++i) {
        entries.push_back(i);
      }
      return budget;
    });
  }
  tally.report();
}
BENCHMARK(FillTree)->Apply(vantrel::entryBudgets);

}  // namespace
