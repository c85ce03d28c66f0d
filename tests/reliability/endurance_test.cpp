// Many presses in one process: every listing and report stays well formed, and the heap in use does
// not creep. The slope is what is checked, after a warm-up, not the total: a leak of a few bytes a
// press shows in the slope, where a bound on the total lets it pass.
#include <malloc.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "components/memory_manager.h"
#include "edition_driver.h"
#include "framework/heap.h"
#include "tests/support/allocation_failure.h"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer allocator's own count; g++ ships no header that declares it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

// Weak: the Kestle program's test links the framework, the others do not.
namespace framework::heap {
[[gnu::weak]] Usage InUse() noexcept;
}  // namespace framework::heap

namespace reliability {
namespace {

constexpr int kCreatePresses = 1000;
constexpr int kBenchPresses = 20;
// One bench press after every 50 create presses.
constexpr int kCreatesPerBench = kCreatePresses / kBenchPresses;
// The heap is measured once the first 250 create presses are done, then at the end. The presses after
// the warm-up make its trees again, in the same order (750 is three rounds of 250), so that whatever grows
// to a high-water mark (such as the list box's storage, at the longest listing) has reached it: what grows
// after is held for good.
constexpr int kWarmUp = 250;
constexpr long kAllowedGrowth = 2048;
static_assert((kCreatePresses - kWarmUp) % kWarmUp == 0 && kWarmUp % kCreatesPerBench == 0);

// Bytes of heap in use: the allocator's own count under AddressSanitizer, else glibc's, with the
// free memory at the top handed back first so that only what is held counts; and beside the heap the
// chunks the component library's memory manager and the framework's heap hold.
long HeapInUse() {
  const components::memory::Usage usage = components::memory::InUse();
  long managed = static_cast<long>((usage.chunks + usage.spareChunks) * components::memory::kChunkSize);
  if (&framework::heap::InUse != nullptr) {
    const framework::heap::Usage heap = framework::heap::InUse();
    managed += static_cast<long>((heap.chunks + heap.spareChunks) * framework::heap::kChunkSize);
  }
#if defined(__SANITIZE_ADDRESS__)
  return static_cast<long>(__sanitizer_get_current_allocated_bytes()) + managed;
#else
  malloc_trim(0);
  const struct mallinfo2 info = mallinfo2();
  return static_cast<long>(info.uordblks + info.hblkhd) + managed;
#endif
}

struct Measure {
  long heap = 0;
  long live = 0;
};

// The heap after presses that make the same tree, so that the list box holds the same lines; the least
// of several, since the allocator's caches of freed blocks count as in use and fill differently from
// press to press.
Measure MeasureAfterAlikePresses(EditionDriver& driver) {
  constexpr int kAlike = 4;
  Measure least{LONG_MAX, 0};
  for (int i = 0; i < kAlike; ++i) {
    driver.Seed(4711);
    driver.Press(Button::Create);
    EXPECT_EQ(ListingProblem(driver.Lines(), Edition()), "");
    EXPECT_TRUE(driver.TakeMessages().empty());
    least.heap = std::min(least.heap, HeapInUse());
  }
  least.live = allocation::Live();
  return least;
}

#if !defined(__SANITIZE_ADDRESS__)
// glibc's per-thread cache of freed blocks counts as heap in use, so the heap measure holds only with
// the cache off, which the test's registration sets in its environment.
bool ThreadCacheIsOff() {
  const char* tunables = std::getenv("GLIBC_TUNABLES");
  return tunables != nullptr &&
         std::string_view(tunables).find("glibc.malloc.tcache_count=0") != std::string_view::npos;
}
#endif

TEST(Endurance, AThousandCreatePressesAndTwentyBenchPressesKeepTheHeapFlat) {
#if !defined(__SANITIZE_ADDRESS__)
  if (!ThreadCacheIsOff()) {
    GTEST_SKIP() << "run with GLIBC_TUNABLES=glibc.malloc.tcache_count=0 (ctest sets it): glibc's thread "
                    "cache of freed blocks would count as heap in use";
  }
#endif
  const std::unique_ptr<EditionDriver> driver = Edition().open();
  Measure afterWarmUp;
  int benches = 0;
  int benchesAtWarmUp = 0;
  for (int press = 1; press <= kCreatePresses; ++press) {
    driver->Seed(static_cast<std::uint64_t>((press - 1) % kWarmUp + 1));
    driver->Press(Button::Create);
    ASSERT_EQ(ListingProblem(driver->Lines(), Edition()), "") << "create press " << press;
    const std::vector<MessageBox> shown = driver->TakeMessages();
    ASSERT_TRUE(shown.empty()) << "create press " << press << ": " << shown.front().text;
    if (press == kWarmUp) {
      afterWarmUp = MeasureAfterAlikePresses(*driver);
      benchesAtWarmUp = benches;
    }
    if (press == kCreatePresses) {
      const Measure atEnd = MeasureAfterAlikePresses(*driver);
      const long growth = atEnd.heap - afterWarmUp.heap;
      std::printf(
          "%s: heap in use grew by %ld bytes and live allocations by %ld from create press %d to %d, "
          "with %d bench presses between\n",
          std::string(Edition().name).c_str(), growth, atEnd.live - afterWarmUp.live, kWarmUp, kCreatePresses,
          benches - benchesAtWarmUp);
      EXPECT_LE(growth, kAllowedGrowth);
      EXPECT_EQ(atEnd.live, afterWarmUp.live) << "allocations were left behind";
    }
    if (press % kCreatesPerBench == 0) {
      ++benches;
      driver->Press(Button::Bench);
      ASSERT_EQ(SearchLinesProblem(driver->Lines()), "") << "bench press " << benches;
      ASSERT_EQ(ReportProblem(driver->TakeMessages(), Edition()), "") << "bench press " << benches;
    }
  }
  EXPECT_EQ(benches, kBenchPresses);
  driver->Close();
}

}  // namespace
}  // namespace reliability
