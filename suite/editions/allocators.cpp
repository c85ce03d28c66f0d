/*
 * Maps each allocator to its name, preload library and package in one constant table, searched by
 * enumerator or by name.
 */
#include "suite/editions/allocators.h"

#include <algorithm>
#include <array>
#include <cassert>

namespace suite {

namespace {

constexpr std::array<AllocatorInfo, 3> kAllocators{{
    {Allocator::System, "system", "", "libc6"},
    {Allocator::Mimalloc, "mimalloc", "libmimalloc.so.2", "libmimalloc2.0"},
    {Allocator::Jemalloc, "jemalloc", "libjemalloc.so.2", "libjemalloc2"},
}};

}  // namespace

std::span<const AllocatorInfo> allocatorInfos() {
  return kAllocators;
}

const AllocatorInfo& allocatorInfo(Allocator allocator) {
  const auto it = std::ranges::find(kAllocators, allocator, &AllocatorInfo::allocator);
  // A new enumerator needs its own row in kAllocators: where asserts are compiled out, nothing
  // else stops the end iterator from being dereferenced.
  assert(it != kAllocators.end());
  return *it;
}

std::optional<Allocator> findAllocator(std::string_view name) {
  const auto it = std::ranges::find(kAllocators, name, &AllocatorInfo::name);
  if (it == kAllocators.end()) {
    return std::nullopt;
  }
  return it->allocator;
}

}  // namespace suite
