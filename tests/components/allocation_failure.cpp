/*
 * Routes the replaced operators new and delete through Take and Give, which keep the counts that
 * Count and Live report. A FailNth object arms countdown, and Take refuses the allocation that
 * brings it to zero. FailEachAllocation builds on both to fail an operation's allocations in turn
 * and compare the live count around each run. The counters are shared by the whole program, so one
 * FailNth at a time can be in force.
 */
#include "allocation_failure.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <exception>
#include <new>

#include "components/exceptions.h"

namespace {

// Constant-initialised, so that allocations made while the program starts are counted safely.
std::atomic<long> made{0};
std::atomic<long> released{0};
// Allocations still to go before the one that fails; 0 when none is chosen.
std::atomic<long> countdown{0};
std::atomic<bool> failed{false};

void* Take(std::size_t size) noexcept {
  // With countdown at 2, the first call lowers it to 1 and goes on; the second gets 1 back from
  // fetch_sub and fails, leaving 0. The load in front keeps the count from sinking further while
  // nothing is chosen.
  if (countdown.load(std::memory_order_relaxed) > 0 &&
      countdown.fetch_sub(1, std::memory_order_relaxed) == 1) {
    failed.store(true, std::memory_order_relaxed);
    return nullptr;
  }
  // malloc(0) may return null, which would pass for a failure, while operator new must give a
  // pointer even for size 0.
  void* const storage = std::malloc(size == 0 ? 1 : size);
  if (storage != nullptr) {
    made.fetch_add(1, std::memory_order_relaxed);
  }
  return storage;
}

void* TakeOrThrow(std::size_t size) {
  void* const storage = Take(size);
  if (storage == nullptr) {
    throw std::bad_alloc();
  }
  return storage;
}

void Give(void* storage) noexcept {
  // Deleting null is legal and matches no entry in made, so counting it would make Live too low.
  if (storage != nullptr) {
    released.fetch_add(1, std::memory_order_relaxed);
    std::free(storage);
  }
}

}  // namespace

void* operator new(std::size_t size) {
  return TakeOrThrow(size);
}
void* operator new[](std::size_t size) {
  return TakeOrThrow(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return Take(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return Take(size);
}
void operator delete(void* storage) noexcept {
  Give(storage);
}
void operator delete[](void* storage) noexcept {
  Give(storage);
}
void operator delete(void* storage, std::size_t) noexcept {
  Give(storage);
}
void operator delete[](void* storage, std::size_t) noexcept {
  Give(storage);
}
// The nothrow deletes are what a nothrow new expression calls when the constructor throws.
void operator delete(void* storage, const std::nothrow_t&) noexcept {
  Give(storage);
}
void operator delete[](void* storage, const std::nothrow_t&) noexcept {
  Give(storage);
}

namespace allocation {

long Count() noexcept {
  return made.load(std::memory_order_relaxed);
}

long Live() noexcept {
  return made.load(std::memory_order_relaxed) - released.load(std::memory_order_relaxed);
}

FailNth::FailNth(long nth) noexcept {
  failed.store(false, std::memory_order_relaxed);
  countdown.store(nth, std::memory_order_relaxed);
}

FailNth::~FailNth() {
  // Disarms a countdown that was never reached, so that it cannot fail an allocation made later.
  countdown.store(0, std::memory_order_relaxed);
}

bool FailNth::Failed() const noexcept {
  return failed.load(std::memory_order_relaxed);
}

// For an operation with three allocations, runs 1 to 3 each lose one, run 4 meets no failure and
// the result is 3.
long FailEachAllocation(const std::function<void()>& operation, Raises raises) {
  operation();
  for (long nth = 1;; ++nth) {
    const long live = Live();
    bool raised = false;
    bool hit = false;
    {
      // The inner block ends the failure before the checks below, whose messages may need memory
      // themselves. Failed has to be read inside it, while the object still exists.
      FailNth failure(nth);
      try {
        operation();
      } catch (const EOutOfMemory&) {
        raised = true;
      } catch (const std::bad_alloc&) {
        EXPECT_EQ(raises, Raises::OutOfMemoryOrBadAlloc)
            << "allocation " << nth << " failed and raised std::bad_alloc instead of EOutOfMemory";
        raised = true;
      } catch (const std::exception& e) {
        ADD_FAILURE() << "allocation " << nth << " failed and raised \"" << e.what()
                      << "\" instead of running out of memory";
        raised = true;
      }
      hit = failure.Failed();
    }
    // The nth allocation was never reached, so the operation makes fewer than nth and the run
    // should have finished normally.
    if (!hit) {
      EXPECT_FALSE(raised) << "EOutOfMemory without a failed allocation";
      return nth - 1;
    }
    EXPECT_TRUE(raised) << "allocation " << nth << " failed, but nothing was raised";
    EXPECT_EQ(Live(), live) << "allocation " << nth << " failed, and the operation leaked";
  }
}

}  // namespace allocation
