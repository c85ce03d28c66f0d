// Linked into a test program, this replaces the global operator new and delete (the throwing and the
// nothrow forms, single and array), so that a test can count allocations and make one of them fail.
// Memory comes from malloc, which AddressSanitizer watches as it watches new.
#pragma once

#include <functional>

namespace allocation {

// Allocations made through the global operator new since the program started.
long Count() noexcept;
// Allocations made and not yet released.
long Live() noexcept;

// While it lives, the nth allocation from its making on (1: the next one) fails: the throwing forms
// raise std::bad_alloc, the nothrow forms give nullptr. Allocations before and after it succeed.
class FailNth {
 public:
  explicit FailNth(long nth) noexcept;
  ~FailNth();
  FailNth(const FailNth&) = delete;
  FailNth& operator=(const FailNth&) = delete;

  // Whether the chosen allocation was attempted and failed.
  bool Failed() const noexcept;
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
long FailEachAllocation(const std::function<void()>& operation, Raises raises = Raises::OutOfMemory);

}  // namespace allocation
