// The memory allocators a twin can run with: the C library's own, or one of Debian's packaged
// replacements, preloaded into the twin's process.
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace suite {

enum class Allocator { System, Mimalloc, Jemalloc };

struct AllocatorInfo {
  Allocator allocator;
  std::string_view name;     // on the command line, in row names and exports: "system", "mimalloc", ...
  std::string_view library;  // the shared library preloaded; empty for the system's allocator
  std::string_view package;  // the Debian package that installs it
};

std::span<const AllocatorInfo> allocatorInfos();
const AllocatorInfo& allocatorInfo(Allocator allocator);
std::optional<Allocator> findAllocator(std::string_view name);

}  // namespace suite
