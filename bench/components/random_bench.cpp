#include <benchmark/benchmark.h>

#include <cstdlib>

#include "components/random.h"

namespace {

// The ranges a growth step draws from: the count of children, a name's length, a letter, the kind at
// levels 1 and 3.
void BM_Random(benchmark::State& state) {
  const auto range = static_cast<int>(state.range(0));
  RandSeed = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(Random(range));
  }
}
BENCHMARK(BM_Random)->Arg(25)->Arg(8)->Arg(26)->Arg(10)->Arg(30);

// The standard library's generator, which the Merrow and Kestle editions draw from, reduced to a range
// as they reduce it.
void BM_rand(benchmark::State& state) {
  const auto range = static_cast<int>(state.range(0));
  std::srand(1);
  for (auto _ : state) {
    benchmark::DoNotOptimize(std::rand() % range);
  }
}
BENCHMARK(BM_rand)->Arg(25)->Arg(8)->Arg(26)->Arg(10)->Arg(30);

}  // namespace
