// Microbenchmarks of the application framework's hot paths: the pointer array and the string class that
// the Kestle entries use.
#include <benchmark/benchmark.h>

#include <vector>

#include "framework/pointer_array.h"
#include "framework/root_object.h"
#include "framework/string.h"

namespace {

// Fills a fresh array with `count` elements, as a list entry's children are added.
void BM_PointerArrayAdd(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  framework::RootObject* const element = nullptr;
  for (auto _ : state) {
    framework::PointerArray array;
    for (int i = 0; i < count; ++i) {
      array.Add(element);
    }
    benchmark::DoNotOptimize(array.GetSize());
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_PointerArrayAdd)->Arg(1)->Arg(13)->Arg(25)->Arg(1000);

void BM_PointerArrayGetAt(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  framework::PointerArray array;
  for (int i = 0; i < count; ++i) {
    array.Add(nullptr);
  }
  for (auto _ : state) {
    for (int i = 0; i < array.GetSize(); ++i) {
      benchmark::DoNotOptimize(array.GetAt(i));
    }
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_PointerArrayGetAt)->Arg(25)->Arg(1000);

// A name of `length` letters, one append at a time, each forming a new text.
void BM_StringAppendName(benchmark::State& state) {
  const auto length = static_cast<int>(state.range(0));
  for (auto _ : state) {
    framework::String name;
    for (int i = 0; i < length; ++i) {
      name += static_cast<char>('a' + i);
    }
    benchmark::DoNotOptimize(name);
  }
  state.SetItemsProcessed(state.iterations() * length);
}
BENCHMARK(BM_StringAppendName)->DenseRange(1, 8);

void BM_StringCopy(benchmark::State& state) {
  const framework::String name("abcdefgh");
  for (auto _ : state) {
    framework::String copy(name);
    benchmark::DoNotOptimize(copy);
  }
}
BENCHMARK(BM_StringCopy);

void BM_StringCompare(benchmark::State& state, const char* a, const char* b) {
  const framework::String left(a);
  const framework::String right(b);
  const framework::String* name = &left;
  for (auto _ : state) {
    benchmark::DoNotOptimize(name);
    benchmark::DoNotOptimize(*name == right);
  }
}
BENCHMARK_CAPTURE(BM_StringCompare, equal, "axve", "axve");
BENCHMARK_CAPTURE(BM_StringCompare, unequal_same_length, "axve", "bxve");
BENCHMARK_CAPTURE(BM_StringCompare, different_length, "X", "axve");

}  // namespace
