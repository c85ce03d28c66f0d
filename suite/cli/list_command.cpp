#include "suite/cli/list_command.h"

#include <algorithm>
#include <array>
#include <ostream>
#include <string>

#include "suite/editions/editions.h"

namespace suite {

int listCommand(std::ostream& out) {
  const auto all = knownEditions().all();
  std::array<std::size_t, 3> widths{};
  for (const auto& edition : all) {
    widths[0] = std::max(widths[0], edition.name.size());
    widths[1] = std::max(widths[1], edition.family.size());
    widths[2] = std::max(widths[2], edition.design.size());
  }
  const auto padded = [](const std::string& text, std::size_t width) {
    return text + std::string(width - text.size() + 2, ' ');
  };
  for (const auto& edition : all) {
    out << padded(edition.name, widths[0]) << padded(edition.family, widths[1])
        << padded(edition.design, widths[2]) << edition.source.string() << "\n";
  }
  return 0;
}

}  // namespace suite
