/*
 * Replaces the global operator new and delete and wraps the malloc family, so that requests for
 * memory pass through one decision, Refuse, before they reach the real allocator. Storage handed
 * out adds to one counter and storage given back to another; their difference is what is still
 * live. FailNth arms Refuse through the same global atomics, so only one may be alive at a time.
 * FailEachAllocation builds on both: it repeats an operation with a later failure each time and
 * compares the live count around each run.
 */
#include "allocation_failure.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>

#include "components/exceptions.h"
#include "components/memory_manager.h"

// The allocator's own functions, which the link's --wrap leaves reachable under these names.
extern "C" {
// Code in here has to call these names: a plain malloc would be linked to __wrap_malloc, enter
// Take again and be counted twice.
void* __real_malloc(std::size_t size);
void* __real_calloc(std::size_t count, std::size_t size);
void* __real_realloc(void* storage, std::size_t size);
void* __real_aligned_alloc(std::size_t alignment, std::size_t size);
int __real_posix_memalign(void** storage, std::size_t alignment, std::size_t size);
void __real_free(void* storage);
}

namespace {

// Constant-initialised, so that allocations made while the program starts are counted safely.
std::atomic<long> made{0};
std::atomic<long> released{0};
// The allocation attempts since a FailNth was made, and the first of them to fail; 0 when none fails.
std::atomic<long> attempts{0};
// Doubles as the switch: any value but 0 makes Refuse number the attempts.
std::atomic<long> failFrom{0};
std::atomic<bool> persistent{false};
// Attempts turned down since the latest FailNth was made; its destructor leaves the number
// standing.
std::atomic<long> refused{0};

// Whether this attempt is to fail.
bool Refuse() noexcept {
  const long first = failFrom.load(std::memory_order_relaxed);
  if (first == 0) {
    return false;
  }
  // fetch_add gives the value before the addition, so the 1 makes attempts count from 1. With
  // failFrom at 3, a transient failure refuses attempt 3 alone, a persistent one 3, 4, 5 and so
  // on.
  const long attempt = attempts.fetch_add(1, std::memory_order_relaxed) + 1;
  if (attempt == first || (attempt > first && persistent.load(std::memory_order_relaxed))) {
    refused.fetch_add(1, std::memory_order_relaxed);
    return true;
  }
  return false;
}

// Null passes through uncounted, since no release will ever follow it.
void* Counted(void* storage) noexcept {
  if (storage != nullptr) {
    made.fetch_add(1, std::memory_order_relaxed);
  }
  return storage;
}

// Refuse comes first, so a refused request never reaches the allocator. A size of 0 becomes 1
// because malloc(0) may return null, which OrThrow would take for a failure.
void* Take(std::size_t size) noexcept {
  return Refuse() ? nullptr : Counted(__real_malloc(size == 0 ? 1 : size));
}

// Rounds the size up to whole alignments: 20 bytes at 16 give (20 + 15) / 16 * 16 = 32, and 0
// bytes at 64 give 64.
void* TakeAligned(std::size_t size, std::align_val_t alignment) noexcept {
  const auto align = static_cast<std::size_t>(alignment);
  // aligned_alloc wants a multiple of the alignment.
  const std::size_t rounded = ((size == 0 ? 1 : size) + align - 1) / align * align;
  return Refuse() ? nullptr : Counted(__real_aligned_alloc(align, rounded));
}

// The throwing forms may not return null, so a refusal and a real shortage both end in
// std::bad_alloc here.
void* OrThrow(void* storage) {
  if (storage == nullptr) {
    throw std::bad_alloc();
  }
  return storage;
}

// Takes storage from Take and TakeAligned alike, as free accepts what aligned_alloc gave. Null is
// skipped, or deleting a null pointer would push the live count down.
void Give(void* storage) noexcept {
  if (storage != nullptr) {
    released.fetch_add(1, std::memory_order_relaxed);
    __real_free(storage);
  }
}

// Called before a block is handed out, so the allocation is counted on permission; the size plays
// no part.
bool AllowManaged(std::size_t) noexcept {
  if (Refuse()) {
    return false;
  }
  made.fetch_add(1, std::memory_order_relaxed);
  return true;
}

void ReleasedManaged() noexcept {
  released.fetch_add(1, std::memory_order_relaxed);
}

// A compile-time constant, so it is ready whenever the initialiser of watching runs.
constexpr foundation::HeapWatcher kHeapWatcher{AllowManaged, ReleasedManaged};

}  // namespace

// Weak: a test program links the component library, the framework, or both, and watches the heaps it
// has.
namespace components::memory {
[[gnu::weak]] void Watch(const Watcher* watcher) noexcept;
}  // namespace components::memory
namespace framework::heap {
[[gnu::weak]] void Watch(const foundation::HeapWatcher* watcher) noexcept;
}  // namespace framework::heap

namespace {

// From the program's start on; the few texts the libraries make before this are never released
// until the program ends.
[[maybe_unused]] const bool watching = [] {
  // A weak function that no linked library defines has a null address; calling it unchecked would
  // crash the program before main.
  if (&components::memory::Watch != nullptr) {
    components::memory::Watch(&kHeapWatcher);
  }
  if (&framework::heap::Watch != nullptr) {
    framework::heap::Watch(&kHeapWatcher);
  }
  return true;
}();

}  // namespace

void* operator new(std::size_t size) {
  return OrThrow(Take(size));
}
void* operator new[](std::size_t size) {
  return OrThrow(Take(size));
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return Take(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return Take(size);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
  return OrThrow(TakeAligned(size, alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return OrThrow(TakeAligned(size, alignment));
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return TakeAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return TakeAligned(size, alignment);
}

// Every form of delete ends in Give. The size and alignment arguments go unused because free needs
// neither.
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
void operator delete(void* storage, const std::nothrow_t&) noexcept {
  Give(storage);
}
void operator delete[](void* storage, const std::nothrow_t&) noexcept {
  Give(storage);
}
void operator delete(void* storage, std::align_val_t) noexcept {
  Give(storage);
}
void operator delete[](void* storage, std::align_val_t) noexcept {
  Give(storage);
}
void operator delete(void* storage, std::size_t, std::align_val_t) noexcept {
  Give(storage);
}
void operator delete[](void* storage, std::size_t, std::align_val_t) noexcept {
  Give(storage);
}
void operator delete(void* storage, std::align_val_t, const std::nothrow_t&) noexcept {
  Give(storage);
}
void operator delete[](void* storage, std::align_val_t, const std::nothrow_t&) noexcept {
  Give(storage);
}

// The malloc family, for calls from the program's own objects.
extern "C" {

// errno is set here because a refused request never reaches the real malloc, which would have set
// it.
void* __wrap_malloc(std::size_t size) {
  void* const storage = Take(size);
  if (storage == nullptr) {
    errno = ENOMEM;
  }
  return storage;
}

// Does not go through Take: zeroing the storage and checking count times size for overflow are
// left to the real calloc.
void* __wrap_calloc(std::size_t count, std::size_t size) {
  if (Refuse()) {
    errno = ENOMEM;
    return nullptr;
  }
  return Counted(__real_calloc(count, size));
}

void* __wrap_realloc(void* storage, std::size_t size) {
  // With no old block there is nothing to release, so this counts as one allocation made and no
  // more.
  if (storage == nullptr) {
    return __wrap_malloc(size);
  }
  // A refusal returns before the old block is touched: it stays valid, stays counted and still
  // belongs to the caller, as realloc promises.
  if (Refuse()) {
    errno = ENOMEM;
    return nullptr;
  }
  // A move to new storage counts as one allocation made and one released.
  void* const moved = __real_realloc(storage, size == 0 ? 1 : size);
  // When the real call fails the old block lives on, so neither counter moves. On success both do,
  // which leaves Live unchanged and raises Count by one.
  if (moved != nullptr) {
    made.fetch_add(1, std::memory_order_relaxed);
    released.fetch_add(1, std::memory_order_relaxed);
  }
  return moved;
}

void* __wrap_aligned_alloc(std::size_t alignment, std::size_t size) {
  if (Refuse()) {
    errno = ENOMEM;
    return nullptr;
  }
  return Counted(__real_aligned_alloc(alignment, size));
}

// Reports failure through its result and not errno, unlike the other wrappers. The caller's
// pointer is left alone on a refusal and read only after success.
int __wrap_posix_memalign(void** storage, std::size_t alignment, std::size_t size) {
  if (Refuse()) {
    return ENOMEM;
  }
  const int result = __real_posix_memalign(storage, alignment, size);
  if (result == 0) {
    Counted(*storage);
  }
  return result;
}

void __wrap_free(void* storage) {
  Give(storage);
}

}  // extern "C"

namespace allocation {

long Count() noexcept {
  return made.load(std::memory_order_relaxed);
}

// Two separate loads, so the difference is exact only while no other thread allocates or releases.
long Live() noexcept {
  return made.load(std::memory_order_relaxed) - released.load(std::memory_order_relaxed);
}

// Stores failFrom last, because that arms Refuse; the counters must be reset by then. An nth of 0
// arms nothing.
FailNth::FailNth(long nth, Persistence persistence) noexcept {
  refused.store(0, std::memory_order_relaxed);
  attempts.store(0, std::memory_order_relaxed);
  persistent.store(persistence == Persistence::Persistent, std::memory_order_relaxed);
  failFrom.store(nth, std::memory_order_relaxed);
}

FailNth::~FailNth() {
  failFrom.store(0, std::memory_order_relaxed);
}

bool FailNth::Failed() const noexcept {
  return refused.load(std::memory_order_relaxed) > 0;
}

long FailNth::Refused() const noexcept {
  return refused.load(std::memory_order_relaxed);
}

// The operation must allocate alike each time it runs. If it makes three allocations, runs 1 to 3
// each lose one, run 4 meets no failure, and the result is 3.
long FailEachAllocation(const std::function<void()>& operation, Raises raises, Persistence persistence) {
  operation();
  for (long nth = 1;; ++nth) {
    const long live = Live();
    bool raised = false;
    bool raisedBadAlloc = false;
    bool hit = false;
    // What another exception said, kept without memory while allocations still fail.
    char other[256] = {};
    bool raisedOther = false;
    {
      // The inner block ends the failure before any expectation below is checked, since reporting
      // needs memory itself.
      FailNth failure(nth, persistence);
      try {
        operation();
      } catch (const EOutOfMemory&) {
        raised = true;
      } catch (const std::bad_alloc&) {
        raisedBadAlloc = true;
        raised = true;
      } catch (const std::exception& e) {
        // Copied at once, as the exception is gone after the handler; a text longer than 255
        // characters is cut.
        std::snprintf(other, sizeof other, "%s", e.what());
        raisedOther = true;
      }
      hit = failure.Failed();
    }
    if (raisedBadAlloc) {
      EXPECT_EQ(raises, Raises::OutOfMemoryOrBadAlloc)
          << "allocation " << nth << " failed and raised std::bad_alloc instead of EOutOfMemory";
    }
    if (raisedOther) {
      ADD_FAILURE() << "allocation " << nth << " failed and raised \"" << other
                    << "\" instead of running out of memory";
      // Something was raised, if the wrong thing, so the check for a silent failure below does not
      // report this run again.
      raised = true;
    }
    // The operation finished before its nth allocation, so every earlier one has had its turn.
    if (!hit) {
      EXPECT_FALSE(raised) << "EOutOfMemory without a failed allocation";
      return nth - 1;
    }
    EXPECT_TRUE(raised) << "allocation " << nth << " failed, but nothing was raised";
    EXPECT_EQ(Live(), live) << "allocation " << nth << " failed, and the operation leaked";
  }
}

}  // namespace allocation
