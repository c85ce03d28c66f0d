/*
 * Builds the ordered list of folders to search for shared libraries, and finds a library in such a
 * list. The folders from the .conf files come before the built-in ones, and findLibrary returns
 * the first match, so the order decides between two copies of a library.
 */
#include "suite/system/loader_folders.h"

#include <algorithm>
#include <fstream>
#include <system_error>

#include "suite/util/build_info.h"

namespace suite {

std::vector<std::filesystem::path> loaderFolders(const std::filesystem::path& configFolder,
                                                 std::string_view architecture) {
  std::vector<std::filesystem::path> folders;
  const auto add = [&](const std::filesystem::path& folder) {
    // The first mention keeps its place. Empty lines and include directives are no absolute paths,
    // so they drop out here.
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
      // Without a '#', min turns npos into the line's size, since erase throws for a position past
      // the end. The line "  /opt/lib # local" ends as "/opt/lib".
      line.erase(std::min(line.find('#'), line.size()));
      // On an empty line npos + 1 wraps to 0, which is a valid position to erase from.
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
    // Links are followed, so a link to a library counts; a folder that cannot be examined is
    // passed over.
    if (std::filesystem::is_regular_file(candidate, error)) {
      return candidate;
    }
  }
  return std::nullopt;
}

std::vector<std::filesystem::path> systemLoaderFolders() {
  return loaderFolders("/etc/ld.so.conf.d", buildInfo().libraryArchitecture);
}

std::string preloadEntry(const std::filesystem::path& path) {
  return "LD_PRELOAD=" + path.string();
}

}  // namespace suite
