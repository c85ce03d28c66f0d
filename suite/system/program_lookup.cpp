#include "suite/system/program_lookup.h"

#include <unistd.h>

#include <algorithm>
#include <system_error>

namespace suite {

std::optional<std::filesystem::path> findProgram(std::string_view name, std::string_view searchPath) {
  while (!searchPath.empty()) {
    const auto end = std::min(searchPath.find(':'), searchPath.size());
    const std::filesystem::path folder(searchPath.substr(0, end));
    searchPath.remove_prefix(std::min(end + 1, searchPath.size()));
    // An empty or relative entry would find programs in whatever folder the runner was started from.
    if (!folder.is_absolute()) {
      continue;
    }
    auto candidate = folder / name;
    std::error_code error;
    if (std::filesystem::is_regular_file(candidate, error) && access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
  }
  return std::nullopt;
}

}  // namespace suite
