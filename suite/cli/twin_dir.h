// Where the runner finds the headless twins when it is not told.
#pragma once

#include <filesystem>

namespace suite {

// libexec/vantrel beside the bin/ folder of the running program.
std::filesystem::path defaultTwinDir();

}  // namespace suite
