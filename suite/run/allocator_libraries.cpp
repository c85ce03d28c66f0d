/*
 * Maps each requested allocator to the path of its shared library, or stops at the first one not
 * found and returns a message instead, so a caller never gets a partial map.
 */
#include "suite/run/allocator_libraries.h"

#include "suite/system/loader_folders.h"

namespace suite {

std::variant<std::map<Allocator, std::filesystem::path>, std::string> locateAllocators(
    std::span<const Allocator> allocators, std::span<const std::filesystem::path> folders) {
  std::map<Allocator, std::filesystem::path> libraries;
  for (const auto allocator : allocators) {
    // Gets no entry, so a lookup that finds nothing means no library to preload.
    if (allocator == Allocator::System) {
      continue;
    }
    const auto& wanted = allocatorInfo(allocator);
    auto library = findLibrary(wanted.library, folders);
    if (!library) {
      return std::string(wanted.name) + " is not installed (no " + std::string(wanted.library) +
             " in the dynamic loader's folders): install the Debian package " + std::string(wanted.package);
    }
    libraries.emplace(allocator, std::move(*library));
  }
  return libraries;
}

}  // namespace suite
