// `vantrel list`: the editions and references, one a line under a header.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace suite {

struct ListOptions {
  std::vector<std::string> editionFiles;  // --edition-file, each an edition listed after the known ones
};

// The command and its options on `app`, read into `options`.
CLI::App* addListCommand(CLI::App& app, ListOptions& options);

// Name, family, design and edition file (by its absolute path) of every edition and reference the runner
// knows, then of those of --edition-file, in aligned columns under a header.
int listCommand(const ListOptions& options, std::ostream& out);

}  // namespace suite
