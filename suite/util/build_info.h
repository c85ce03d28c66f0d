// What the build knows of itself: the version and build the runner reports, and the installed layout it
// finds its twins and edition files by. Defined in the one source the build writes, so that a new
// version recompiles that file alone.
#pragma once

#include <string_view>

namespace suite {

struct BuildInfo {
  std::string_view version;
  // The build type (Release, Debug), or "unspecified".
  std::string_view buildType;
  // Built with AddressSanitizer and UndefinedBehaviorSanitizer.
  bool sanitized;
  // The twins' folder and the edition files' folder, relative to the runner's own.
  std::string_view relativeTwinDir;
  std::string_view relativeEditionDir;
  // The system's multiarch triplet (x86_64-linux-gnu), for the dynamic loader's folders.
  std::string_view libraryArchitecture;
};

const BuildInfo& buildInfo();

}  // namespace suite
