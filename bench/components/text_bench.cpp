#include <benchmark/benchmark.h>

#include <array>

#include "components/random.h"
#include "components/text.h"

namespace {

// Builds a name of `length` letters one character at a time, as the tree engines do.
void BM_TextAppendName(benchmark::State& state) {
  const auto length = static_cast<int>(state.range(0));
  for (auto _ : state) {
    String name;
    for (int i = 0; i < length; ++i) {
      name += static_cast<char>('a' + i);
    }
    benchmark::DoNotOptimize(name);
  }
  state.SetItemsProcessed(state.iterations() * length);
}
BENCHMARK(BM_TextAppendName)->DenseRange(1, 8);

// The same with the letters drawn as the engines draw them.
void BM_TextAppendRandomName(benchmark::State& state) {
  RandSeed = 1;
  for (auto _ : state) {
    String name;
    const int length = Random(8) + 1;
    for (int i = 0; i < length; ++i) {
      name += static_cast<char>(Random(26) + 97);
    }
    benchmark::DoNotOptimize(name);
  }
}
BENCHMARK(BM_TextAppendRandomName);

void BM_TextCopy(benchmark::State& state) {
  const String name("abcdefgh");
  for (auto _ : state) {
    String copy(name);
    benchmark::DoNotOptimize(copy);
  }
}
BENCHMARK(BM_TextCopy);

void BM_TextAssign(benchmark::State& state) {
  const std::array<String, 2> names{String("abcd"), String("efgh")};
  String target;
  std::size_t i = 0;
  for (auto _ : state) {
    target = names[i++ & 1];
    benchmark::DoNotOptimize(target);
  }
}
BENCHMARK(BM_TextAssign);

// Comparisons as a search meets them: a match, a miss of the same length, a miss of another length.
void BM_TextCompare(benchmark::State& state, const char* a, const char* b) {
  const String left(a);
  const String right(b);
  const String* name = &left;
  for (auto _ : state) {
    // The compiler must not hoist the comparison out of the loop.
    benchmark::DoNotOptimize(name);
    benchmark::DoNotOptimize(*name == right);
  }
}
BENCHMARK_CAPTURE(BM_TextCompare, equal, "axve", "axve");
BENCHMARK_CAPTURE(BM_TextCompare, unequal_same_length, "axve", "bxve");
BENCHMARK_CAPTURE(BM_TextCompare, unequal_same_first, "axve", "axvf");
BENCHMARK_CAPTURE(BM_TextCompare, different_length, "X", "axve");
BENCHMARK_CAPTURE(BM_TextCompare, empty_and_name, "", "axve");

void BM_TextCompareShared(benchmark::State& state) {
  const String left("axve");
  const String right(left);
  const String* name = &left;
  for (auto _ : state) {
    benchmark::DoNotOptimize(name);
    benchmark::DoNotOptimize(*name == right);
  }
}
BENCHMARK(BM_TextCompareShared);

void BM_TextConcat(benchmark::State& state) {
  const String head("C:\\abc\\de");
  const String tail("fghijk");
  for (auto _ : state) {
    String sum = head + tail;
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_TextConcat);

// A path step: parent path, separator, name.
void BM_TextPathStep(benchmark::State& state) {
  const String parent("C:\\abc\\de");
  const String name("fghijk");
  for (auto _ : state) {
    String path = parent + "\\" + name;
    benchmark::DoNotOptimize(path);
  }
}
BENCHMARK(BM_TextPathStep);

}  // namespace
