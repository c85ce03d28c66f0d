// The shared libraries of the allocators a bench runs with, found before any run.
#pragma once

#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <variant>

#include "suite/editions/allocators.h"

namespace suite {

// The libraries of `allocators` but the system's, each the first in `folders`; when one is in none of them,
// the one line to tell: which Debian package to install.
std::variant<std::map<Allocator, std::filesystem::path>, std::string> locateAllocators(
    std::span<const Allocator> allocators, std::span<const std::filesystem::path> folders);

}  // namespace suite
