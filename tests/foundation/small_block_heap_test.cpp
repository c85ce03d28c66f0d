// The small-block heap, as the two libraries that stand on it instantiate it: the component library's
// memory manager and the framework's heap, each a heap of its own. Blocks of every size class, large
// blocks from the system, empty chunks back to the system, one thread only, the library's exception
// when no chunk is left, and the checkers still seeing every block.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <ostream>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "components/exceptions.h"
#include "components/memory_manager.h"
#include "framework/exceptions.h"
#include "framework/heap.h"
#include "heap_plants.h"
#include "tests/support/allocation_failure.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

struct ComponentsHeap {
  using OutOfMemory = EOutOfMemory;
  using Object = plants::ComponentsObject;
  static constexpr bool kManaged = components::memory::kManaged;
  static constexpr const char* kOff = "built with VANTREL_MEMORY_MANAGER=OFF";
  static constexpr std::size_t kLargestSmallBlock = components::memory::kLargestSmallBlock;
  static void* Allocate(std::size_t size) { return components::memory::Allocate(size); }
  static void Release(void* block, std::size_t size) noexcept { components::memory::Release(block, size); }
  static foundation::HeapUsage InUse() noexcept { return components::memory::InUse(); }
  static void ReturnSpareChunks() noexcept { components::memory::ReturnSpareChunks(); }
};

struct FrameworkHeap {
  using OutOfMemory = framework::OutOfMemory;
  using Object = plants::FrameworkObject;
  static constexpr bool kManaged = framework::heap::kManaged;
  static constexpr const char* kOff = "built with VANTREL_FRAMEWORK_HEAP=OFF";
  static constexpr std::size_t kLargestSmallBlock = framework::heap::kLargestSmallBlock;
  static void* Allocate(std::size_t size) { return framework::heap::Allocate(size); }
  static void Release(void* block, std::size_t size) noexcept { framework::heap::Release(block, size); }
  static foundation::HeapUsage InUse() noexcept { return framework::heap::InUse(); }
  static void ReturnSpareChunks() noexcept { framework::heap::ReturnSpareChunks(); }
};

// The heap's own behaviour; a build with it off passes every request to the system allocator.
template <class Heap>
class SmallBlockHeap : public testing::Test {
 protected:
  void SetUp() override {
    if (!Heap::kManaged) {
      GTEST_SKIP() << Heap::kOff;
    }
  }
};
using Heaps = testing::Types<ComponentsHeap, FrameworkHeap>;
struct HeapName {
  template <class Heap>
  static std::string GetName(int) {
    return std::is_same_v<Heap, ComponentsHeap> ? "Components" : "Framework";
  }
};
TYPED_TEST_SUITE(SmallBlockHeap, Heaps, HeapName);

template <class Heap>
using SmallBlockHeapDeathTest = SmallBlockHeap<Heap>;
TYPED_TEST_SUITE(SmallBlockHeapDeathTest, Heaps, HeapName);

TYPED_TEST(SmallBlockHeap, BlocksOfEverySmallSizeAreAlignedAndKeepTheirBytes) {
  const foundation::HeapUsage before = TypeParam::InUse();
  for (std::size_t size = 1; size <= TypeParam::kLargestSmallBlock; ++size) {
    std::vector<unsigned char*> blocks;
    for (int i = 0; i < 3; ++i) {
      auto* const block = static_cast<unsigned char*>(TypeParam::Allocate(size));
      ASSERT_EQ(reinterpret_cast<std::uintptr_t>(block) % 8, 0U) << size;
      std::memset(block, i + 1, size);
      blocks.push_back(block);
    }
    for (int i = 0; i < 3; ++i) {
      for (std::size_t byte = 0; byte < size; ++byte) {
        ASSERT_EQ(blocks[i][byte], i + 1) << "block " << i << " of " << size << " bytes, byte " << byte;
      }
    }
    EXPECT_EQ(TypeParam::InUse().blocks, before.blocks + 3);
    for (unsigned char* block : blocks) {
      TypeParam::Release(block, size);
    }
  }
  EXPECT_EQ(TypeParam::InUse().blocks, before.blocks);
}

TYPED_TEST(SmallBlockHeap, LargeBlocksComeFromTheSystemAllocator) {
  const foundation::HeapUsage before = TypeParam::InUse();
  const long count = allocation::Count();
  const long live = allocation::Live();
  void* const block = TypeParam::Allocate(TypeParam::kLargestSmallBlock + 1);
  std::memset(block, 7, TypeParam::kLargestSmallBlock + 1);
  EXPECT_EQ(allocation::Count(), count + 1);
  EXPECT_EQ(TypeParam::InUse().blocks, before.blocks);
  TypeParam::Release(block, TypeParam::kLargestSmallBlock + 1);
  EXPECT_EQ(allocation::Live(), live);
}

TYPED_TEST(SmallBlockHeap, ReleasedBlocksServeTheNextRequests) {
  void* const first = TypeParam::Allocate(40);
  TypeParam::Release(first, 40);
  void* const second = TypeParam::Allocate(40);
  EXPECT_EQ(second, first);
  TypeParam::Release(second, 40);
}

// Each library's blocks come from its own heap: what one takes, the other does not hold.
TYPED_TEST(SmallBlockHeap, EachLibraryHasAHeapOfItsOwn) {
  const foundation::HeapUsage components = ComponentsHeap::InUse();
  const foundation::HeapUsage framework = FrameworkHeap::InUse();
  void* const block = TypeParam::Allocate(24);
  const bool isComponents = std::is_same_v<TypeParam, ComponentsHeap>;
  EXPECT_EQ(ComponentsHeap::InUse().blocks, components.blocks + (isComponents ? 1 : 0));
  EXPECT_EQ(FrameworkHeap::InUse().blocks, framework.blocks + (isComponents ? 0 : 1));
  TypeParam::Release(block, 24);
}

// A tree's pattern: many blocks of a few sizes, then all released one by one. The chunks they took go
// back to the system when the handler is done, and doing it again takes no more than the first time.
TYPED_TEST(SmallBlockHeap, ChunksEmptiedByAReleaseGoBackToTheSystem) {
  constexpr std::size_t kSizes[] = {24, 40, 32, 64, 24, 128, 24};
  constexpr std::size_t kBlocks = 140000;
  const foundation::HeapUsage before = TypeParam::InUse();
  std::size_t mostChunks[2] = {};
  for (std::size_t& most : mostChunks) {
    std::vector<void*> blocks;
    blocks.reserve(kBlocks);
    for (std::size_t i = 0; i < kBlocks; ++i) {
      blocks.push_back(TypeParam::Allocate(kSizes[i % std::size(kSizes)]));
    }
    most = TypeParam::InUse().chunks;
    for (std::size_t i = 0; i < kBlocks; ++i) {
      TypeParam::Release(blocks[i], kSizes[i % std::size(kSizes)]);
    }
    EXPECT_EQ(TypeParam::InUse().blocks, before.blocks);
    EXPECT_GT(TypeParam::InUse().spareChunks, 50U) << "kept aside until the handler is done";
    TypeParam::ReturnSpareChunks();
    EXPECT_EQ(TypeParam::InUse().spareChunks, 0U);
    // What stays: the chunk each size class takes its blocks from.
    EXPECT_LE(TypeParam::InUse().chunks, before.chunks + 5);
  }
  EXPECT_GT(mostChunks[0], before.chunks + 50);
  EXPECT_EQ(mostChunks[1], mostChunks[0]);
}

TYPED_TEST(SmallBlockHeap, BlocksReleasedInAnyOrderLeaveNothingInUse) {
  constexpr std::size_t kBlocks = 30000;
  const foundation::HeapUsage before = TypeParam::InUse();
  std::vector<void*> blocks;
  for (std::size_t i = 0; i < kBlocks; ++i) {
    blocks.push_back(TypeParam::Allocate(48));
  }
  // Every other block first, then the rest backwards: chunks go from full to open to empty.
  for (std::size_t i = 0; i < kBlocks; i += 2) {
    TypeParam::Release(blocks[i], 48);
  }
  for (std::size_t i = 0; i < kBlocks / 2; ++i) {
    blocks[2 * i] = TypeParam::Allocate(48);
  }
  for (std::size_t i = kBlocks; i-- > 0;) {
    TypeParam::Release(blocks[i], 48);
  }
  EXPECT_EQ(TypeParam::InUse().blocks, before.blocks);
  EXPECT_LE(TypeParam::InUse().chunks, before.chunks + 1);
  TypeParam::ReturnSpareChunks();
}

TYPED_TEST(SmallBlockHeapDeathTest, ARequestFromASecondThreadEndsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        // The first thread that asks owns the heap.
        TypeParam::Release(TypeParam::Allocate(24), 24);
        std::thread other([] { TypeParam::Release(TypeParam::Allocate(24), 24); });
        other.join();
      },
      "called from a second thread");
}

// The process's address space now, in bytes.
long AddressSpace() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0;
  statm >> pages;
  return pages * sysconf(_SC_PAGESIZE);
}

// Takes blocks until no chunk is to be had, in 4 MiB more address space than the process has now.
template <class Heap>
void TakeBlocksInALimitedAddressSpace() {
  const auto bound = static_cast<rlim_t>(AddressSpace() + (4 << 20));
  const rlimit limit{bound, bound};
  setrlimit(RLIMIT_AS, &limit);
  try {
    for (;;) {
      Heap::Allocate(Heap::kLargestSmallBlock);
    }
  } catch (const typename Heap::OutOfMemory& e) {
    std::fprintf(stderr, "%s\n", e.what());
    std::_Exit(3);
  }
}

TYPED_TEST(SmallBlockHeapDeathTest, NoChunkToBeHadRaisesTheLibrarysOutOfMemory) {
  if (kAddressSanitizer) {
    GTEST_SKIP() << "AddressSanitizer's shadow memory does not run in a limited address space";
  }
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(TakeBlocksInALimitedAddressSpace<TypeParam>(), testing::ExitedWithCode(3), "Out of memory");
}

TYPED_TEST(SmallBlockHeapDeathTest, AddressSanitizerReportsEachPlantedFault) {
  if (!kAddressSanitizer) {
    GTEST_SKIP() << "the asan preset runs this";
  }
  using Object = typename TypeParam::Object;
  EXPECT_DEATH(plants::ReadAfterRelease<Object>(), "use-after-poison");
  EXPECT_DEATH(plants::WritePastTheEnd<Object>(), "use-after-poison");
  // Deleting an object twice reads its released storage first; a block released twice is told as such.
  EXPECT_DEATH(
      {
        auto* const planted = new Object;
        delete planted;
        delete planted;
      },
      "use-after-poison");
  EXPECT_DEATH(
      {
        void* const block = TypeParam::Allocate(24);
        TypeParam::Release(block, 24);
        TypeParam::Release(block, 24);
      },
      "released twice");
}

struct MemcheckCase {
  const char* library;
  const char* fault;
  bool reported;
  const char* report;  // in valgrind's log
};

void PrintTo(const MemcheckCase& test, std::ostream* out) {
  *out << test.library << " " << test.fault;
}

class MemcheckPlant : public testing::TestWithParam<MemcheckCase> {};

TEST_P(MemcheckPlant, IsReportedByMemcheck) {
  if (kAddressSanitizer) {
    GTEST_SKIP() << "valgrind does not run programs built with AddressSanitizer";
  }
  if (std::system("command -v valgrind >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "valgrind is not installed";
  }
  const std::string command =
      "valgrind --error-exitcode=99 --leak-check=full --show-leak-kinds=definite "
      "--errors-for-leak-kinds=definite " PLANT_PROGRAM " " +
      std::string(GetParam().library) + " " + GetParam().fault + " 2>&1";
  FILE* const pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string log;
  char buffer[4096];
  for (std::size_t read; (read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
    log.append(buffer, read);
  }
  const int status = pclose(pipe);
  ASSERT_TRUE(WIFEXITED(status)) << log;
  EXPECT_EQ(WEXITSTATUS(status), GetParam().reported ? 99 : 0) << log;
  EXPECT_NE(log.find(GetParam().report), std::string::npos) << log;
}

constexpr MemcheckCase kFaults[] = {
    {"components", "read-after-release", true, "inside a block of size 24 free'd"},
    {"components", "write-past-the-end", true, "0 bytes after a block of size 24 alloc'd"},
    {"components", "leak", true, "24 bytes in 1 blocks are definitely lost"},
    {"components", "none", false, "ERROR SUMMARY: 0 errors"},
    {"framework", "read-after-release", true, "inside a block of size 24 free'd"},
    {"framework", "write-past-the-end", true, "0 bytes after a block of size 24 alloc'd"},
    {"framework", "leak", true, "24 bytes in 1 blocks are definitely lost"},
    {"framework", "none", false, "ERROR SUMMARY: 0 errors"},
};

INSTANTIATE_TEST_SUITE_P(Faults, MemcheckPlant, testing::ValuesIn(kFaults), [](const auto& test) {
  std::string name = test.param.library;
  name[0] = static_cast<char>(std::toupper(name[0]));
  for (const char* c = test.param.fault; *c != '\0'; ++c) {
    if (*c != '-') {
      name += c == test.param.fault || c[-1] == '-' ? static_cast<char>(std::toupper(*c)) : *c;
    }
  }
  return name;
});

}  // namespace
