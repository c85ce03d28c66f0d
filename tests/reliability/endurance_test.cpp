// Many presses in one process: every listing and report stays well formed, and the heap in use does
// not creep. The slope is what is checked, after a warm-up, not the total: a leak of a few bytes a
// press shows in the slope, where a bound on the total lets it pass.
#include <malloc.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "reliability/edition_driver.h"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer allocator's own count; g++ ships no header that declares it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace reliability {
namespace {

constexpr int kCreatePresses = 1000;
constexpr int kBenchPresses = 20;
// One bench press after every 50 create presses.
constexpr int kCreatesPerBench = kCreatePresses / kBenchPresses;
// The heap is measured once the first 300 create presses are done, then at the end.
constexpr int kWarmUp = 300;
constexpr long kAllowedGrowth = 2048;

// Bytes of heap in use: the allocator's own count under AddressSanitizer, else glibc's, with the
// free memory at the top handed back first so that only what is held counts.
long HeapInUse() {
#if defined(__SANITIZE_ADDRESS__)
  return static_cast<long>(__sanitizer_get_current_allocated_bytes());
#else
  malloc_trim(0);
  const struct mallinfo2 info = mallinfo2();
  return static_cast<long>(info.uordblks + info.hblkhd);
#endif
}

TEST(Endurance, AThousandCreatePressesAndTwentyBenchPressesKeepTheHeapFlat) {
  const std::unique_ptr<EditionDriver> driver = Edition().open();
  long afterWarmUp = 0;
  int benches = 0;
  int benchesAtWarmUp = 0;
  for (int press = 1; press <= kCreatePresses; ++press) {
    // The heap is measured after two presses that make the same tree, so that the list box holds the
    // same lines and the allocator's caches of freed blocks are filled alike.
    const bool measured = press == kWarmUp || press == kCreatePresses;
    if (measured || press == kWarmUp - 1 || press == kCreatePresses - 1) {
      driver->Seed(4711);
    }
    driver->Press(Button::Create);
    ASSERT_EQ(ListingProblem(driver->Lines(), Edition()), "") << "create press " << press;
    const std::vector<MessageBox> shown = driver->TakeMessages();
    ASSERT_TRUE(shown.empty()) << "create press " << press << ": " << shown.front().text;
    if (press == kWarmUp) {
      afterWarmUp = HeapInUse();
      benchesAtWarmUp = benches;
    }
    if (press == kCreatePresses) {
      const long growth = HeapInUse() - afterWarmUp;
      std::printf("heap in use grew by %ld bytes from create press %d to %d, with %d bench presses between\n",
                  growth, kWarmUp, kCreatePresses, benches - benchesAtWarmUp);
      EXPECT_LE(growth, kAllowedGrowth);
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
