/*
 * Supplies the root class's default operations and the walk along base pointers that answers
 * whether one class derives from another.
 */
#include "framework/root_object.h"

#include <ostream>

namespace framework {

const RuntimeClass RootObject::runtimeClass{"RootObject", nullptr};

bool RuntimeClass::IsDerivedFrom(const RuntimeClass& other) const noexcept {
  for (const RuntimeClass* c = this; c != nullptr; c = c->base) {
    // Classes are compared by address, not by name, and a class counts as derived from itself.
    if (c == &other) {
      return true;
    }
  }
  return false;
}

const RuntimeClass* RootObject::GetRuntimeClass() const noexcept {
  return &runtimeClass;
}

RootObject::~RootObject() = default;

void RootObject::Serialize(Archive&) {}

void RootObject::AssertValid() const {}

void RootObject::Dump(std::ostream& out) const {
  out << "a " << GetRuntimeClass()->name << " at " << static_cast<const void*>(this) << '\n';
}

}  // namespace framework
