// The root class of the component library's objects, and the library's one source of memory.
#pragma once

#include <cstddef>
#include <cstring>
#include <new>

namespace components::detail {

[[noreturn]] void RaiseOutOfMemory();

// Every allocation of the library (objects, texts, list storage) comes from here, so that running out
// of memory is one event with one answer: EOutOfMemory. Storage goes back through Release. Inline, like
// the object allocation and Free below, since every entry of a tree passes through them: the throwing
// operator new is the shortest road to the allocator, and catching costs nothing until memory runs out.
inline void* Allocate(std::size_t size) {
  try {
    return ::operator new(size);
  } catch (const std::bad_alloc&) {
    RaiseOutOfMemory();
  }
}
inline void Release(void* storage) noexcept {
  ::operator delete(storage);
}

}  // namespace components::detail

class TObject {
 public:
  TObject() noexcept = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  // The destructor of every object; `Free` runs it. Inline, so that an entry's destructor does not call
  // an empty one.
  virtual ~TObject() = default;

  // Every new object starts with all its storage zero (false, 0, none, the empty text), fields that a
  // constructor does not set included. Raises EOutOfMemory when no memory is left.
  static void* operator new(std::size_t size) {
    void* const storage = components::detail::Allocate(size);
    std::memset(storage, 0, size);
    return storage;
  }
  static void operator delete(void* storage) noexcept { components::detail::Release(storage); }
};

// Runs the object's destructor and releases it; does nothing for none.
inline void Free(TObject* object) noexcept {
  delete object;
}
