#include "suite/cli/list_command.h"

#include <algorithm>
#include <ostream>
#include <string>

#include "suite/editions/editions.h"

namespace suite {

int listCommand(std::ostream& out) {
  std::size_t nameWidth = 0;
  std::size_t familyWidth = 0;
  for (const auto& edition : editions()) {
    nameWidth = std::max(nameWidth, edition.name.size());
    familyWidth = std::max(familyWidth, edition.family.size());
  }
  for (const auto& edition : editions()) {
    out << edition.name << std::string(nameWidth - edition.name.size() + 2, ' ') << edition.family
        << std::string(familyWidth - edition.family.size() + 2, ' ') << edition.design << "\n";
  }
  return 0;
}

}  // namespace suite
