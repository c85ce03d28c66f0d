// Faults planted in blocks of a library's small-block heap, for the checkers to find: a read after
// release, a write past the end, a block never released. Each library's objects come from its own
// heap, so an object of the library's root class is a block of that heap.
#pragma once

#include <cstring>
#include <string_view>
#include <utility>

#include "components/object.h"
#include "framework/root_object.h"

namespace plants {

// Objects of 24 bytes, a size class of both heaps, with no slack for a fault to hide in.
class ComponentsObject : public TObject {
 public:
  int values[4] = {1, 2, 3, 4};
};
static_assert(sizeof(ComponentsObject) == 24);

class FrameworkObject : public framework::RootObject {
 public:
  int values[4] = {1, 2, 3, 4};
};
static_assert(sizeof(FrameworkObject) == 24);

// Kept where the compiler cannot see them, so that the faulty accesses happen.
inline void* volatile sink = nullptr;
inline volatile int readBack = 0;

template <class Object>
void ReadAfterRelease() {
  auto* const planted = new Object;
  sink = planted;
  delete planted;
  readBack = static_cast<Object*>(sink)->values[0];
}

template <class Object>
void WritePastTheEnd() {
  auto* const planted = new Object;
  sink = planted;
  static_cast<volatile char*>(sink)[sizeof(Object)] = 1;
  delete planted;
}

template <class Object>
void Leak() {
  sink = new Object;
  sink = nullptr;
}

// Takes and releases blocks as a tree would, touching every byte: no fault.
template <class Object>
void CleanUse() {
  for (int i = 0; i < 100; ++i) {
    auto* const planted = new Object;
    sink = planted;
    std::memset(planted->values, i, sizeof planted->values);
    delete planted;
  }
}

template <class Object>
bool PlantIn(std::string_view fault) {
  const std::pair<std::string_view, void (*)()> faults[] = {{"read-after-release", ReadAfterRelease<Object>},
                                                            {"write-past-the-end", WritePastTheEnd<Object>},
                                                            {"leak", Leak<Object>},
                                                            {"none", CleanUse<Object>}};
  for (const auto& [name, plant] : faults) {
    if (name == fault) {
      plant();
      return true;
    }
  }
  return false;
}

// The fault of that name in the heap of that library ("components" or "framework"); false for an
// unknown one.
inline bool Plant(std::string_view library, std::string_view fault) {
  if (library == "components") {
    return PlantIn<ComponentsObject>(fault);
  }
  if (library == "framework") {
    return PlantIn<FrameworkObject>(fault);
  }
  return false;
}

}  // namespace plants
