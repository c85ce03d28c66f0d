// Faults planted in blocks of the component library's memory manager, for the checkers to find: a
// read after release, a write past the end, a block never released.
#pragma once

#include <cstring>
#include <string_view>

#include "components/object.h"

namespace plants {

// An object of 24 bytes: one of the manager's size classes, with no slack for a fault to hide in.
class Planted : public TObject {
 public:
  int values[4] = {1, 2, 3, 4};
};
static_assert(sizeof(Planted) == 24);

// Kept where the compiler cannot see them, so that the faulty accesses happen.
inline TObject* volatile sink = nullptr;
inline volatile int readBack = 0;

inline void ReadAfterRelease() {
  auto* const planted = new Planted;
  sink = planted;
  Free(planted);
  readBack = static_cast<Planted*>(sink)->values[0];
}

inline void WritePastTheEnd() {
  auto* const planted = new Planted;
  sink = planted;
  reinterpret_cast<volatile char*>(sink)[sizeof(Planted)] = 1;
  Free(planted);
}

inline void Leak() {
  sink = new Planted;
  sink = nullptr;
}

// Takes and releases blocks as a tree would, touching every byte: no fault.
inline void CleanUse() {
  for (int i = 0; i < 100; ++i) {
    auto* const planted = new Planted;
    sink = planted;
    std::memset(planted->values, i, sizeof planted->values);
    Free(planted);
  }
}

// The fault of that name; false for an unknown one.
inline bool Plant(std::string_view fault) {
  if (fault == "read-after-release") {
    ReadAfterRelease();
    return true;
  }
  if (fault == "write-past-the-end") {
    WritePastTheEnd();
    return true;
  }
  if (fault == "leak") {
    Leak();
    return true;
  }
  if (fault == "none") {
    CleanUse();
    return true;
  }
  return false;
}

}  // namespace plants
