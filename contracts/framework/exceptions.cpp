/*
 * Supplies the fixed texts of the two exceptions as string literals.
 */
#include "framework/exceptions.h"

namespace framework {

const char* OutOfMemory::what() const noexcept {
  return "Out of memory.";
}

const char* SilentAbort::what() const noexcept {
  return "The command was abandoned.";
}

}  // namespace framework
