// Where the dynamic loader looks for shared libraries, and how a twin is made to load one first.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace suite {

// The folders the dynamic loader searches: those listed in the *.conf files of `configFolder` (as
// /etc/ld.so.conf.d), then the Debian defaults for `architecture` (a multiarch triplet such as
// "x86_64-linux-gnu"; empty: none) and the architecture-neutral ones, each once.
std::vector<std::filesystem::path> loaderFolders(const std::filesystem::path& configFolder,
                                                 std::string_view architecture);

// The first `folders` entry holding `file`, as a path.
std::optional<std::filesystem::path> findLibrary(std::string_view file,
                                                 std::span<const std::filesystem::path> folders);

// The folders of this machine's dynamic loader.
std::vector<std::filesystem::path> systemLoaderFolders();

// The environment entry that makes the twin run with the library at `path`.
std::string preloadEntry(const std::filesystem::path& path);

}  // namespace suite
