/*
 * Gathers the known editions and those from the user's files into one list, then goes over it
 * twice: once to find the widest text of each column, once to print the rows padded to it.
 */
#include "suite/cli/list_command.h"

#include <algorithm>
#include <array>
#include <ostream>
#include <utility>

#include <CLI/CLI.hpp>

#include "suite/cli/usage.h"
#include "suite/editions/editions.h"

namespace suite {

CLI::App* addListCommand(CLI::App& app, ListOptions& options) {
  auto* command = app.add_subcommand(
      "list", "The editions and references, one a line: name, family, design, edition file");
  addEditionFileOption(*command, options.editionFiles,
                       "Also list the edition this file describes (repeatable), after the known ones");
  return command;
}

int listCommand(const ListOptions& options, std::ostream& out) {
  const auto known = knownEditions().all();
  std::vector<Edition> all(known.begin(), known.end());
  for (auto& edition : addedEditions(options.editionFiles)) {
    all.push_back(std::move(edition));
  }
  std::array<std::size_t, 3> widths{};
  for (const auto& edition : all) {
    widths[0] = std::max(widths[0], edition.name.size());
    widths[1] = std::max(widths[1], edition.family.size());
    widths[2] = std::max(widths[2], edition.design.size());
  }
  const auto padded = [](const std::string& text, std::size_t width) {
    // The width is the largest size in the column, so the subtraction cannot wrap below zero. The
    // 2 is the gap between columns: at width 6, a four-character name gets four spaces.
    return text + std::string(width - text.size() + 2, ' ');
  };
  for (const auto& edition : all) {
    // The source comes last and unpadded, so rows carry no trailing filler.
    out << padded(edition.name, widths[0]) << padded(edition.family, widths[1])
        << padded(edition.design, widths[2]) << edition.source.string() << "\n";
  }
  return 0;
}

}  // namespace suite
