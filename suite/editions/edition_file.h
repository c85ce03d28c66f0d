// Reading one edition file: the TOML description of a twin, its controls and its report's format.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include "suite/editions/editions.h"

namespace suite {

// "FILE: KEY: what was expected", one line.
class EditionFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct EditionFile {
  Edition edition;
  std::optional<std::int64_t> order;  // where it stands in lists; none: after those with one
};

// Reads `file`; anything that cannot be used throws EditionFileError naming the file and the key.
EditionFile readEditionFile(const std::filesystem::path& file);

}  // namespace suite
