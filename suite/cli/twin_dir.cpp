#include "suite/cli/twin_dir.h"

#include <system_error>

#include "suite/util/build_info.h"

namespace suite {

std::filesystem::path defaultTwinDir() {
  std::error_code error;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  // Normal, so that messages and exports name the folder without the bin/.. it was found by.
  return ((error ? std::filesystem::current_path() : self.parent_path()) / buildInfo().relativeTwinDir)
      .lexically_normal();
}

}  // namespace suite
