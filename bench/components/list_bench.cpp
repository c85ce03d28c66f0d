#include <benchmark/benchmark.h>

#include <vector>

#include "components/list.h"

namespace {

// Fills a fresh list with `count` items, as a list entry of the tree is filled.
void BM_ListAdd(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  int item = 0;
  for (auto _ : state) {
    TList list;
    for (int i = 0; i < count; ++i) {
      list.Add(&item);
    }
    benchmark::DoNotOptimize(list.Count());
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ListAdd)->Arg(1)->Arg(13)->Arg(25)->Arg(1000);

// Points `list` at each of `items`, in order.
void AddEach(TList& list, std::vector<int>& items) {
  for (int& item : items) {
    list.Add(&item);
  }
}

void BM_ListGet(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  std::vector<int> items(static_cast<std::size_t>(count));
  TList list;
  AddEach(list, items);
  for (auto _ : state) {
    for (int i = 0; i < list.Count(); ++i) {
      benchmark::DoNotOptimize(list.Get(i));
    }
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ListGet)->Arg(25)->Arg(1000);

// Walking a list by IndexOf of the previous item, as the object design's Next does: k^2/2 compares.
void BM_ListIndexOfWalk(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  std::vector<int> items(static_cast<std::size_t>(count));
  TList list;
  AddEach(list, items);
  for (auto _ : state) {
    for (const int& item : items) {
      benchmark::DoNotOptimize(list.IndexOf(&item));
    }
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ListIndexOfWalk)->Arg(13)->Arg(25)->Arg(1000);

void BM_ListIndexOfAbsent(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  int item = 0;
  const int absent = 0;
  TList list;
  for (int i = 0; i < count; ++i) {
    list.Add(&item);
  }
  const void* target = &absent;
  for (auto _ : state) {
    // The compiler must not hoist the scan out of the loop.
    benchmark::DoNotOptimize(target);
    benchmark::DoNotOptimize(list.IndexOf(target));
  }
}
BENCHMARK(BM_ListIndexOfAbsent)->Arg(25)->Arg(1000);

}  // namespace
