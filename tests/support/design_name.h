// Names the instantiation of a typed suite over an engine after the engine's design (its kDesign, such
// as "oop"); the prefix of the instantiation names the family.
#pragma once

#include <string>

namespace support {

struct DesignName {
  template <class E>
  static std::string GetName(int) {
    return std::string(E::kDesign);
  }
};

}  // namespace support
