// `vantrel press EDITION BUTTON`: one button of a fresh headless twin, and what it shows.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>

#include "suite/cli/usage.h"

namespace CLI {
class App;
}

namespace suite {

struct PressOptions {
  std::string edition;
  std::string button;
  bool json = false;
  std::string timeout = kDefaultTimeout;
};

// The command and its options on `app`, read into `options`.
CLI::App* addPressCommand(CLI::App& app, PressOptions& options);

int pressCommand(const PressOptions& options, const std::filesystem::path& twinDir, std::ostream& out,
                 std::ostream& err);

}  // namespace suite
