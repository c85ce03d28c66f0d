// The component library's memory manager beside the system allocator and mimalloc's heap: a block
// taken and released by size class, and the tree's pattern (many blocks of a tree's sizes, then all
// released one by one).
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <vector>

#include "components/memory_manager.h"

namespace {

namespace memory = components::memory;

// The three allocators, each with the size at release that the manager needs.
struct Manager {
  static void* Take(std::size_t size) { return memory::Allocate(size); }
  static void Give(void* block, std::size_t size) { memory::Release(block, size); }
  static void Done() { memory::ReturnSpareChunks(); }
};

struct System {
  static void* Take(std::size_t size) { return ::operator new(size); }
  static void Give(void* block, std::size_t size) { ::operator delete(block, size); }
  static void Done() {}
};

// Loaded apart from the program (linked in, it would take over malloc too, the system's figures
// included): its heap API through the three functions the manager would call.
struct Mimalloc {
  struct Api {
    void* (*heapMalloc)(void* heap, std::size_t size) = nullptr;
    void (*free)(void* block) = nullptr;
    void* heap = nullptr;
  };
  static const Api& Loaded() {
    static const Api api = [] {
      Api loaded;
      void* const library = dlopen("libmimalloc.so.2", RTLD_NOW | RTLD_LOCAL);
      if (library == nullptr) {
        return loaded;
      }
      const auto heapNew = reinterpret_cast<void* (*)()>(dlsym(library, "mi_heap_new"));
      loaded.heapMalloc = reinterpret_cast<void* (*)(void*, std::size_t)>(dlsym(library, "mi_heap_malloc"));
      loaded.free = reinterpret_cast<void (*)(void*)>(dlsym(library, "mi_free"));
      loaded.heap = heapNew != nullptr ? heapNew() : nullptr;
      return loaded;
    }();
    return api;
  }
  static bool Missing(benchmark::State& state) {
    if (Loaded().heap == nullptr || Loaded().heapMalloc == nullptr || Loaded().free == nullptr) {
      state.SkipWithError("mimalloc is not installed (the Debian package libmimalloc2.0)");
      return true;
    }
    return false;
  }
  static void* Take(std::size_t size) { return Loaded().heapMalloc(Loaded().heap, size); }
  static void Give(void* block, std::size_t) { Loaded().free(block); }
  static void Done() {}
};

template <class Allocator>
bool Missing(benchmark::State& state) {
  if constexpr (std::is_same_v<Allocator, Mimalloc>) {
    return Mimalloc::Missing(state);
  }
  return false;
}

template <class Allocator>
void BM_TakeAndRelease(benchmark::State& state) {
  const auto size = static_cast<std::size_t>(state.range(0));
  if (Missing<Allocator>(state)) {
    return;
  }
  for (auto _ : state) {
    void* const block = Allocator::Take(size);
    benchmark::DoNotOptimize(block);
    Allocator::Give(block, size);
  }
  Allocator::Done();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK_TEMPLATE(BM_TakeAndRelease, Manager)->Arg(16)->Arg(24)->Arg(48)->Arg(256)->Arg(1024);
BENCHMARK_TEMPLATE(BM_TakeAndRelease, System)->Arg(16)->Arg(24)->Arg(48)->Arg(256)->Arg(1024);
BENCHMARK_TEMPLATE(BM_TakeAndRelease, Mimalloc)->Arg(16)->Arg(24)->Arg(48)->Arg(256)->Arg(1024);

// The sizes of a fill of the object design, in the order it asks for them: a leaf's object and name,
// now and then a list's object, name and list object, and list storage growing.
constexpr std::array<std::size_t, 12> kTreeSizes = {24, 32, 24, 32, 24, 32, 48, 24, 32, 32, 24, 64};

// Many blocks, then all released one by one in the order they were taken, as a tree is released.
template <class Allocator>
void BM_TreePattern(benchmark::State& state) {
  const auto blocks = static_cast<std::size_t>(state.range(0));
  std::vector<void*> taken(blocks);
  if (Missing<Allocator>(state)) {
    return;
  }
  for (auto _ : state) {
    for (std::size_t i = 0; i < blocks; ++i) {
      taken[i] = Allocator::Take(kTreeSizes[i % kTreeSizes.size()]);
      // Touched, as an entry is when it is made.
      *static_cast<char*>(taken[i]) = 1;
    }
    for (std::size_t i = 0; i < blocks; ++i) {
      Allocator::Give(taken[i], kTreeSizes[i % kTreeSizes.size()]);
    }
  }
  Allocator::Done();
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(blocks));
}
BENCHMARK_TEMPLATE(BM_TreePattern, Manager)->Arg(1000)->Arg(220000);
BENCHMARK_TEMPLATE(BM_TreePattern, System)->Arg(1000)->Arg(220000);
BENCHMARK_TEMPLATE(BM_TreePattern, Mimalloc)->Arg(1000)->Arg(220000);

}  // namespace
