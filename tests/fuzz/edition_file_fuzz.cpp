// The reader of edition files on any text: it reads the file or refuses it in one line naming the file,
// with no control character in it, however deep the text nests; what it reads is a name, family and design
// of the words lists and row names take.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "suite/editions/edition_file.h"

namespace {

// Where a program named by the text can be found: `program = "sh"` reads on to the keys after it.
constexpr std::string_view kFile = "/bin/edition.toml";

bool fitToShow(std::string_view text) {
  return std::ranges::none_of(text, [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const auto read = suite::parseEditionFile(kFile, text);
    const auto& edition = read.edition;
    if (edition.name.empty() || edition.family.empty() || edition.design.empty() ||
        !fitToShow(edition.name) || !fitToShow(edition.family) || !fitToShow(edition.design) ||
        edition.benchButton.empty()) {
      std::abort();
    }
  } catch (const suite::EditionFileError& error) {
    const std::string_view message = error.what();
    if (!message.starts_with(std::string(kFile) + ": ") || !fitToShow(message)) {
      std::abort();
    }
  }
  return 0;
}
