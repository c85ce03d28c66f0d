#include "suite/editions/allocators.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <fstream>
#include <mutex>
#include <set>

#include "suite/editions/editions.h"

namespace suite {

namespace {

constexpr std::array<AllocatorInfo, 3> kAllocators{{
    {Allocator::System, "system", "", "libc6"},
    {Allocator::Mimalloc, "mimalloc", "libmimalloc.so.2", "libmimalloc2.0"},
    {Allocator::Jemalloc, "jemalloc", "libjemalloc.so.2", "libjemalloc2"},
}};

// Row names outlive every Edition that views them: each is made once and kept for the program's life.
std::string_view keptName(std::string name) {
  static std::mutex guard;
  static std::set<std::string, std::less<>> names;
  const std::lock_guard lock(guard);
  return *names.insert(std::move(name)).first;
}

}  // namespace

std::span<const AllocatorInfo> allocatorInfos() {
  return kAllocators;
}

const AllocatorInfo& info(Allocator allocator) {
  const auto it = std::ranges::find(kAllocators, allocator, &AllocatorInfo::allocator);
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

std::vector<std::filesystem::path> loaderFolders(const std::filesystem::path& configFolder,
                                                 std::string_view architecture) {
  std::vector<std::filesystem::path> folders;
  const auto add = [&](const std::filesystem::path& folder) {
    if (folder.is_absolute() && std::ranges::find(folders, folder) == folders.end()) {
      folders.push_back(folder);
    }
  };
  std::error_code error;
  std::vector<std::filesystem::path> configs;
  for (const auto& file : std::filesystem::directory_iterator(configFolder, error)) {
    if (file.path().extension() == ".conf") {
      configs.push_back(file.path());
    }
  }
  // The loader reads them in the order of their names, as the include glob of ld.so.conf expands.
  std::ranges::sort(configs);
  for (const auto& config : configs) {
    std::ifstream in(config);
    std::string line;
    while (std::getline(in, line)) {
      line.erase(0, line.find_first_not_of(" \t"));
      line.erase(std::min(line.find('#'), line.size()));
      line.erase(line.find_last_not_of(" \t\r") + 1);
      add(line);
    }
  }
  if (!architecture.empty()) {
    for (const char* base : {"/usr/local/lib/", "/lib/", "/usr/lib/"}) {
      add(std::string(base) + std::string(architecture));
    }
  }
  for (const char* folder : {"/usr/local/lib", "/lib", "/usr/lib"}) {
    add(folder);
  }
  return folders;
}

std::optional<std::filesystem::path> findLibrary(std::string_view file,
                                                 std::span<const std::filesystem::path> folders) {
  for (const auto& folder : folders) {
    auto candidate = folder / file;
    std::error_code error;
    if (std::filesystem::is_regular_file(candidate, error)) {
      return candidate;
    }
  }
  return std::nullopt;
}

std::variant<std::map<Allocator, std::filesystem::path>, std::string> locateAllocators(
    std::span<const Allocator> allocators, std::span<const std::filesystem::path> folders) {
  std::map<Allocator, std::filesystem::path> libraries;
  for (const auto allocator : allocators) {
    if (allocator == Allocator::System) {
      continue;
    }
    const auto& wanted = info(allocator);
    auto library = findLibrary(wanted.library, folders);
    if (!library) {
      return std::string(wanted.name) + " is not installed (no " + std::string(wanted.library) +
             " in the dynamic loader's folders): install the Debian package " + std::string(wanted.package);
    }
    libraries.emplace(allocator, std::move(*library));
  }
  return libraries;
}

std::vector<std::filesystem::path> systemLoaderFolders() {
  return loaderFolders("/etc/ld.so.conf.d", VANTREL_LIBRARY_ARCHITECTURE);
}

std::string preloadEntry(const std::filesystem::path& path) {
  return "LD_PRELOAD=" + path.string();
}

Edition underAllocator(const Edition& edition, Allocator allocator) {
  Edition row = edition;
  row.allocator = allocator;
  row.program = edition.programName();
  if (allocator != Allocator::System) {
    row.name = keptName(std::string(edition.programName()) + "+" + std::string(info(allocator).name));
  }
  return row;
}

}  // namespace suite
