#include "suite/cli/twin_dir.h"

#include <system_error>

namespace suite {

std::filesystem::path defaultTwinDir() {
  std::error_code error;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  return (error ? std::filesystem::current_path() : self.parent_path()) / VANTREL_RELATIVE_TWIN_DIR;
}

}  // namespace suite
