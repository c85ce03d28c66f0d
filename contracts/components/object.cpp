#include "components/object.h"

#include <cstring>
#include <new>

#include "components/exceptions.h"

namespace components::detail {

// Made before main, so that reporting the lack of memory never needs any. A raise during another
// module's start-up, before this runs, finds it zero: the empty text.
const String kOutOfMemoryMessage("Out of memory");

const String& OutOfMemoryMessage() noexcept {
  return kOutOfMemoryMessage;
}

void* Allocate(std::size_t size) {
  void* const storage = ::operator new(size, std::nothrow);
  if (storage == nullptr) {
    throw EOutOfMemory();
  }
  return storage;
}

void Release(void* storage) noexcept {
  ::operator delete(storage);
}

}  // namespace components::detail

TObject::~TObject() = default;

void* TObject::operator new(std::size_t size) {
  void* const storage = components::detail::Allocate(size);
  std::memset(storage, 0, size);
  return storage;
}

void TObject::operator delete(void* storage) noexcept {
  components::detail::Release(storage);
}

void Free(TObject* object) noexcept {
  delete object;
}
