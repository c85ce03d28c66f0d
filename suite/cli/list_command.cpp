#include "suite/cli/list_command.h"

#include <algorithm>
#include <array>
#include <ostream>
#include <utility>
#include <vector>

#include <CLI/CLI.hpp>

#include "suite/cli/usage.h"
#include "suite/editions/editions.h"
#include "suite/util/line_text.h"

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
  // Names and paths come from files and folders: each fit to print, so that no line becomes two.
  std::vector<std::array<std::string, 4>> lines;
  std::array<std::size_t, 3> widths{};
  for (const auto& edition : all) {
    auto& line = lines.emplace_back();
    line = {terminalText(edition.name), terminalText(edition.family), terminalText(edition.design),
            terminalText(edition.source.string())};
    for (std::size_t field = 0; field < widths.size(); ++field) {
      widths[field] = std::max(widths[field], line[field].size());
    }
  }
  const auto padded = [](const std::string& text, std::size_t width) {
    return text + std::string(width - text.size() + 2, ' ');
  };
  for (const auto& line : lines) {
    out << padded(line[0], widths[0]) << padded(line[1], widths[1]) << padded(line[2], widths[2]) << line[3]
        << "\n";
  }
  return 0;
}

}  // namespace suite
