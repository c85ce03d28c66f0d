// Finding a program as the shell does.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace suite {

// `name` as the shell would find it on `searchPath` (a PATH value); none when it is not there.
std::optional<std::filesystem::path> findProgram(std::string_view name, std::string_view searchPath);

}  // namespace suite
