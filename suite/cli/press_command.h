// `vantrel press [EDITION] BUTTON`: one button of a fresh headless twin, and what it shows; of each
// edition of --edition-file too.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include "suite/cli/usage.h"

namespace CLI {
class App;
}

namespace suite {

struct PressOptions {
  // As given: with only one word, that word is in `edition` and is the button.
  std::string edition;
  std::string button;
  std::vector<std::string> editionFiles;  // --edition-file, each an edition pressed after EDITION
  bool json = false;
  double timeout = kDefaultTimeout;  // seconds
};

// The command and its options on `app`, read into `options`.
CLI::App* addPressCommand(CLI::App& app, PressOptions& options);

int pressCommand(const PressOptions& options, const std::filesystem::path& twinDir, std::ostream& out,
                 std::ostream& err);

}  // namespace suite
