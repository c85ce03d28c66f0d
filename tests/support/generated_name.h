// The names that the fills of every edition generate.
#pragma once

#include <string_view>

// 1 to 8 letters from a to z.
inline bool IsGeneratedName(std::string_view name) {
  if (name.empty() || name.size() > 8) {
    return false;
  }
  for (const char c : name) {
    if (c < 'a' || c > 'z') {
      return false;
    }
  }
  return true;
}
