// The component library's memory manager: blocks of every size class, large blocks from the system,
// empty chunks back to the system, one thread only, out of memory when no chunk is left, and the
// checkers still seeing every block.
#include "components/memory_manager.h"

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
#include <vector>

#include "components/exceptions.h"
#include "memory_plants.h"
#include "tests/support/allocation_failure.h"

namespace {

namespace memory = components::memory;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

// The manager's own behaviour; a build with it off passes every request to the system allocator.
class MemoryManager : public testing::Test {
 protected:
  void SetUp() override {
    if (!memory::kManaged) {
      GTEST_SKIP() << "built with VANTREL_MEMORY_MANAGER=OFF";
    }
  }
};
using MemoryManagerDeathTest = MemoryManager;

TEST_F(MemoryManager, BlocksOfEverySmallSizeAreAlignedAndKeepTheirBytes) {
  const memory::Usage before = memory::InUse();
  for (std::size_t size = 1; size <= memory::kLargestSmallBlock; ++size) {
    std::vector<unsigned char*> blocks;
    for (int i = 0; i < 3; ++i) {
      auto* const block = static_cast<unsigned char*>(memory::Allocate(size));
      ASSERT_EQ(reinterpret_cast<std::uintptr_t>(block) % 8, 0U) << size;
      std::memset(block, i + 1, size);
      blocks.push_back(block);
    }
    for (int i = 0; i < 3; ++i) {
      for (std::size_t byte = 0; byte < size; ++byte) {
        ASSERT_EQ(blocks[i][byte], i + 1) << "block " << i << " of " << size << " bytes, byte " << byte;
      }
    }
    EXPECT_EQ(memory::InUse().blocks, before.blocks + 3);
    for (unsigned char* block : blocks) {
      memory::Release(block, size);
    }
  }
  EXPECT_EQ(memory::InUse().blocks, before.blocks);
}

TEST_F(MemoryManager, LargeBlocksComeFromTheSystemAllocator) {
  const memory::Usage before = memory::InUse();
  const long count = allocation::Count();
  const long live = allocation::Live();
  void* const block = memory::Allocate(memory::kLargestSmallBlock + 1);
  std::memset(block, 7, memory::kLargestSmallBlock + 1);
  EXPECT_EQ(allocation::Count(), count + 1);
  EXPECT_EQ(memory::InUse().blocks, before.blocks);
  memory::Release(block, memory::kLargestSmallBlock + 1);
  EXPECT_EQ(allocation::Live(), live);
}

TEST_F(MemoryManager, ReleasedBlocksServeTheNextRequests) {
  void* const first = memory::Allocate(40);
  memory::Release(first, 40);
  void* const second = memory::Allocate(40);
  EXPECT_EQ(second, first);
  memory::Release(second, 40);
}

// A tree's pattern: many blocks of a few sizes, then all released one by one. The chunks they took go
// back to the system when the handler is done, and doing it again takes no more than the first time.
TEST_F(MemoryManager, ChunksEmptiedByAReleaseGoBackToTheSystem) {
  constexpr std::size_t kSizes[] = {24, 40, 32, 64, 24, 128, 24};
  constexpr std::size_t kBlocks = 140000;
  const memory::Usage before = memory::InUse();
  std::size_t mostChunks[2] = {};
  for (std::size_t& most : mostChunks) {
    std::vector<void*> blocks;
    blocks.reserve(kBlocks);
    for (std::size_t i = 0; i < kBlocks; ++i) {
      blocks.push_back(memory::Allocate(kSizes[i % std::size(kSizes)]));
    }
    most = memory::InUse().chunks;
    for (std::size_t i = 0; i < kBlocks; ++i) {
      memory::Release(blocks[i], kSizes[i % std::size(kSizes)]);
    }
    EXPECT_EQ(memory::InUse().blocks, before.blocks);
    EXPECT_GT(memory::InUse().spareChunks, 50U) << "kept aside until the handler is done";
    memory::ReturnSpareChunks();
    EXPECT_EQ(memory::InUse().spareChunks, 0U);
    // What stays: the chunk each size class takes its blocks from.
    EXPECT_LE(memory::InUse().chunks, before.chunks + 5);
  }
  EXPECT_GT(mostChunks[0], before.chunks + 50);
  EXPECT_EQ(mostChunks[1], mostChunks[0]);
}

TEST_F(MemoryManager, BlocksReleasedInAnyOrderLeaveNothingInUse) {
  constexpr std::size_t kBlocks = 30000;
  const memory::Usage before = memory::InUse();
  std::vector<void*> blocks;
  for (std::size_t i = 0; i < kBlocks; ++i) {
    blocks.push_back(memory::Allocate(48));
  }
  // Every other block first, then the rest backwards: chunks go from full to open to empty.
  for (std::size_t i = 0; i < kBlocks; i += 2) {
    memory::Release(blocks[i], 48);
  }
  for (std::size_t i = 0; i < kBlocks / 2; ++i) {
    blocks[2 * i] = memory::Allocate(48);
  }
  for (std::size_t i = kBlocks; i-- > 0;) {
    memory::Release(blocks[i], 48);
  }
  EXPECT_EQ(memory::InUse().blocks, before.blocks);
  EXPECT_LE(memory::InUse().chunks, before.chunks + 1);
  memory::ReturnSpareChunks();
}

TEST_F(MemoryManagerDeathTest, ARequestFromASecondThreadEndsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        std::thread other([] { memory::Release(memory::Allocate(24), 24); });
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
void TakeBlocksInALimitedAddressSpace() {
  const auto bound = static_cast<rlim_t>(AddressSpace() + (4 << 20));
  const rlimit limit{bound, bound};
  setrlimit(RLIMIT_AS, &limit);
  try {
    for (;;) {
      memory::Allocate(memory::kLargestSmallBlock);
    }
  } catch (const EOutOfMemory& e) {
    std::fprintf(stderr, "%s\n", e.what());
    std::_Exit(3);
  }
}

TEST_F(MemoryManagerDeathTest, NoChunkToBeHadRaisesOutOfMemory) {
  if (kAddressSanitizer) {
    GTEST_SKIP() << "AddressSanitizer's shadow memory does not run in a limited address space";
  }
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(TakeBlocksInALimitedAddressSpace(), testing::ExitedWithCode(3), "Out of memory");
}

TEST_F(MemoryManagerDeathTest, AddressSanitizerReportsEachPlantedFault) {
  if (!kAddressSanitizer) {
    GTEST_SKIP() << "the asan preset runs this";
  }
  EXPECT_DEATH(plants::ReadAfterRelease(), "use-after-poison");
  EXPECT_DEATH(plants::WritePastTheEnd(), "use-after-poison");
  // Freeing an object twice reads its released storage first; a block released twice is told as such.
  EXPECT_DEATH(
      {
        auto* const planted = new plants::Planted;
        Free(planted);
        Free(planted);
      },
      "use-after-poison");
  EXPECT_DEATH(
      {
        void* const block = memory::Allocate(24);
        memory::Release(block, 24);
        memory::Release(block, 24);
      },
      "released twice");
}

struct MemcheckCase {
  const char* fault;
  bool reported;
  const char* report;  // in valgrind's log
};

void PrintTo(const MemcheckCase& test, std::ostream* out) {
  *out << test.fault;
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
      std::string(GetParam().fault) + " 2>&1";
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

INSTANTIATE_TEST_SUITE_P(
    Faults, MemcheckPlant,
    testing::Values(MemcheckCase{"read-after-release", true, "inside a block of size 24 free'd"},
                    MemcheckCase{"write-past-the-end", true, "0 bytes after a block of size 24 alloc'd"},
                    MemcheckCase{"leak", true, "24 bytes in 1 blocks are definitely lost"},
                    MemcheckCase{"none", false, "ERROR SUMMARY: 0 errors"}),
    [](const auto& test) {
      std::string name;
      for (const char* c = test.param.fault; *c != '\0'; ++c) {
        if (*c != '-') {
          name += name.empty() || c[-1] == '-' ? static_cast<char>(std::toupper(*c)) : *c;
        }
      }
      return name;
    });

}  // namespace
