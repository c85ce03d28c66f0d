// The root of the framework's classes. Its five virtual operations come first in every derived class's
// table of virtual operations, in this order: run-time class query, destructor, serialisation, validity
// check, diagnostic dump.
#pragma once

#include <cstddef>
#include <iosfwd>

#include "framework/allocation.h"

namespace framework {

// What the run-time class query gives: the class's name and its base.
struct RuntimeClass {
  const char* name;
  const RuntimeClass* base;

  // Whether this class is `other` or derives from it.
  bool IsDerivedFrom(const RuntimeClass& other) const noexcept;
};

// Where an object writes or reads its state. The framework stores nothing, so an archive only says in
// which direction it goes.
class Archive {
 public:
  enum class Direction { Store, Load };
  explicit Archive(Direction direction) noexcept : direction_(direction) {}
  bool IsStoring() const noexcept { return direction_ == Direction::Store; }

 private:
  Direction direction_;
};

class RootObject {
 public:
  RootObject() noexcept = default;
  RootObject(const RootObject&) = delete;
  RootObject& operator=(const RootObject&) = delete;

  // Derived classes that do not declare their own answer as the root class does.
  virtual const RuntimeClass* GetRuntimeClass() const noexcept;
  // Inline, so that an entry's destructor does not call an empty one in the library.
  virtual ~RootObject() = default;
  // The root class has no state to write or read.
  virtual void Serialize(Archive& archive);
  // Checks the object's invariants with assertions; the root class has none.
  virtual void AssertValid() const;
  // Writes a line that names the object's class and address.
  virtual void Dump(std::ostream& out) const;

  // Objects come from the framework's allocation: OutOfMemory when none is left.
  static void* operator new(std::size_t size) { return Allocate(size); }
  // Sized: the virtual destructor passes the size of the object's own class, which the heap needs.
  static void operator delete(void* storage, std::size_t size) noexcept { Release(storage, size); }

  static const RuntimeClass runtimeClass;
};

}  // namespace framework
