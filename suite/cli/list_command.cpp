/*
 * Prints a table of the known editions followed by those from --edition-file, with each source
 * path made absolute. Names and paths go through terminalText before they reach the table.
 */
#include "suite/cli/list_command.h"

#include <filesystem>
#include <ostream>
#include <system_error>
#include <utility>
#include <vector>

#include <CLI/CLI.hpp>

#include "suite/cli/usage.h"
#include "suite/editions/editions.h"
#include "suite/util/line_text.h"
#include "suite/util/table.h"

namespace suite {

CLI::App* addListCommand(CLI::App& app, ListOptions& options) {
  auto* command = app.add_subcommand(
      "list", "The editions and references under a header, one a line: name, family, design, edition file");
  command->footer(
      "Each edition file is named by its absolute path, also one given to --edition-file as a relative one.");
  addEditionFileOption(*command, options.editionFiles,
                       "Also list the edition this file describes (repeatable), after the known ones");
  return command;
}

int listCommand(const ListOptions& options, std::ostream& out) {
  // Copied into a list of its own, so that the added editions can follow in the order their files
  // were given.
  const auto known = knownEditions().all();
  std::vector<Edition> all(known.begin(), known.end());
  for (auto& edition : addedEditions(options.editionFiles)) {
    all.push_back(std::move(edition));
  }
  Table table({"Edition", "Family", "Design", "Edition file"},
              {Align::Left, Align::Left, Align::Left, Align::Left});
  for (const auto& edition : all) {
    // Absolute, so that the line names the same file from wherever it is read; as given where the working
    // folder is gone.
    std::error_code error;
    auto file = std::filesystem::absolute(edition.source, error);
    // Tidied by its text alone, without looking at the disk: /a/b/../mine.toml becomes
    // /a/mine.toml, and links are not followed.
    file = error ? edition.source : file.lexically_normal();
    table.addRow({terminalText(edition.name), terminalText(edition.family), terminalText(edition.design),
                  terminalText(file.string())});
  }
  out << table.render();
  return 0;
}

}  // namespace suite
