// Reading one edition file: the TOML description of a twin, its controls and its report's format.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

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

// The edition file `file` whose content is `text`, read as readEditionFile reads it: `file` names it in
// every fault, and a program is found beside it. A text nested deeper than an edition file may be is
// refused before it is parsed, so that no text can run the parser off the stack.
EditionFile parseEditionFile(const std::filesystem::path& file, std::string_view text);

}  // namespace suite
