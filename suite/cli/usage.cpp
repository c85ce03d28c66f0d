#include "suite/cli/usage.h"

#include <cmath>

#include <CLI/CLI.hpp>

#include "suite/cli/option_values.h"

namespace suite {

namespace {

constexpr double kShortestTimeout = 0.1;
constexpr double kLongestTimeout = 86400;

std::string knownNames() {
  std::string names;
  for (const auto& edition : knownEditions().all()) {
    names += (names.empty() ? "" : ", ") + std::string(edition.name);
  }
  return names;
}

}  // namespace

std::chrono::milliseconds parseTimeout(const std::string& text) {
  const double seconds = take(parseReal("--timeout", text, kShortestTimeout, kLongestTimeout, "seconds"));
  return std::chrono::milliseconds(static_cast<long long>(std::llround(seconds * 1000)));
}

Edition requireEdition(const std::string& name) {
  const auto edition = findEdition(name);
  if (!edition) {
    throw UsageError{"unknown edition \"" + name + "\" (known: " + knownNames() + ")"};
  }
  return *edition;
}

const CLI::Validator& notAnOption() {
  static const CLI::Validator validator(
      [](std::string& value) -> std::string {
        if (value.size() > 1 && value.front() == '-') {
          return "the value \"" + value + "\" looks like an option (for a file of that name, write ./" +
                 value + ")";
        }
        return {};
      },
      "", "not an option");
  return validator;
}

}  // namespace suite
