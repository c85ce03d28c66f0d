// Linked into a test program, this takes over every route by which the program's own code gets memory,
// so that a test can count allocations and make them fail:
//   - the global operator new and delete in all their forms: throwing and nothrow, single and array,
//     sized and aligned;
//   - malloc, calloc, realloc, aligned_alloc, posix_memalign and free called from the program's own
//     objects and static libraries (the link wraps them; see vantrel_test_allocation in CMake).
//   - the blocks of the component library's memory manager and of the framework's heap, which each
//     carves from chunks of its own: the heap asks here before each one and reports each release, so
//     a block counts and fails as one allocation, as it did when it came from operator new. Their
//     large blocks go through the nothrow operator new and count there.
// Memory comes from malloc, which AddressSanitizer watches as it watches new.
#pragma once

#include <functional>

namespace allocation {

// Allocations made since the program started, by every route above.
long Count() noexcept;
// Allocations made and not yet released.
long Live() noexcept;

enum class Persistence {
  Transient,   // the nth allocation fails; the ones after it succeed again
  Persistent,  // the nth and every one after it fail, as when memory has run out
};

// While it lives, the nth allocation from its making on (1: the next one) fails, and with Persistent
// every one after it as well: the throwing operator new raises std::bad_alloc, the nothrow forms and
// the malloc family give nullptr. Allocations before it succeed.
class FailNth {
 public:
  explicit FailNth(long nth, Persistence persistence = Persistence::Transient) noexcept;
  ~FailNth();
  FailNth(const FailNth&) = delete;
  FailNth& operator=(const FailNth&) = delete;

  // Whether the chosen allocation was attempted and failed.
  bool Failed() const noexcept;
  // How many allocations were refused so far.
  long Refused() const noexcept;
};

// What a failed allocation may raise.
enum class Raises {
  // The component library's EOutOfMemory only: everything comes from the library's allocation.
  OutOfMemory,
  // EOutOfMemory or the standard std::bad_alloc: some objects are made with the ordinary new.
  OutOfMemoryOrBadAlloc,
};

// Runs `operation` once unhindered (so that state it makes once does not count as a leak), then again
// with its first allocation failing, then its second, and so on until a run meets no failure. Every
// failing run must raise what `raises` allows and leave as many live allocations as before it; each that
// does not is reported as a test failure. Returns the number of allocations that were made to fail.
long FailEachAllocation(const std::function<void()>& operation, Raises raises = Raises::OutOfMemory,
                        Persistence persistence = Persistence::Transient);

}  // namespace allocation
