// The memory allocators a twin can run with: the C library's own, or one of Debian's packaged
// replacements, preloaded into the twin's process.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace suite {

enum class Allocator { System, Mimalloc, Jemalloc };

struct AllocatorInfo {
  Allocator allocator;
  std::string_view name;     // on the command line, in row names and exports: "system", "mimalloc", ...
  std::string_view library;  // the shared library preloaded; empty for the system's allocator
  std::string_view package;  // the Debian package that installs it
};

std::span<const AllocatorInfo> allocatorInfos();
const AllocatorInfo& info(Allocator allocator);
std::optional<Allocator> findAllocator(std::string_view name);

// The folders the dynamic loader searches: those listed in the *.conf files of `configFolder` (as
// /etc/ld.so.conf.d), then the Debian defaults for `architecture` (a multiarch triplet such as
// "x86_64-linux-gnu"; empty: none) and the architecture-neutral ones, each once.
std::vector<std::filesystem::path> loaderFolders(const std::filesystem::path& configFolder,
                                                 std::string_view architecture);

// The first `folders` entry holding `file`, as a path.
std::optional<std::filesystem::path> findLibrary(std::string_view file,
                                                 std::span<const std::filesystem::path> folders);

// The libraries of `allocators` but the system's, each the first in `folders`; when one is in none of them,
// the one line to tell: which Debian package to install.
std::variant<std::map<Allocator, std::filesystem::path>, std::string> locateAllocators(
    std::span<const Allocator> allocators, std::span<const std::filesystem::path> folders);

// The folders of this machine's dynamic loader.
std::vector<std::filesystem::path> systemLoaderFolders();

// The environment entry that makes the twin run with the library at `path`.
std::string preloadEntry(const std::filesystem::path& path);

struct Edition;
// `edition` as a bench row under `allocator`: named "EDITION+ALLOCATOR" unless the allocator is the
// system's, and still running the edition's own twin.
Edition underAllocator(const Edition& edition, Allocator allocator);

}  // namespace suite
