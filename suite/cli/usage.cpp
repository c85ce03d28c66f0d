/*
 * Turns option text into checked values for the commands and words the errors when it is bad. The
 * work comes in two stages: the CLI11 validators run during parsing and refuse values that look
 * like a forgotten argument, then parseTimeout and requireEdition run on the parsed text and throw
 * UsageError. parseErrorText serves the first stage, rewording what CLI11 reports.
 */
#include "suite/cli/usage.h"

#include <cmath>

#include <CLI/CLI.hpp>

#include "suite/cli/option_values.h"

namespace suite {

namespace {

constexpr double kShortestTimeout = 0.1;
constexpr double kLongestTimeout = 86400;

// The editions by name; the references, one per edition, would make the line too long to read.
std::string knownNames() {
  std::string names;
  for (const auto& edition : editions()) {
    names += (names.empty() ? "" : ", ") + std::string(edition.name);
  }
  return names + "; and the references vantrel list shows";
}

}  // namespace

std::chrono::milliseconds parseTimeout(const std::string& text) {
  const double seconds = take(parseReal("--timeout", text, kShortestTimeout, kLongestTimeout, "seconds"));
  // Rounding keeps a product that falls just below a whole number from losing a millisecond; 0.1
  // seconds gives 100.
  return std::chrono::milliseconds(static_cast<long long>(std::llround(seconds * 1000)));
}

Edition requireEdition(const std::string& name) {
  const auto edition = findEdition(name);
  if (!edition) {
    throw UsageError{"unknown edition \"" + name + "\" (known: " + knownNames() + ")"};
  }
  return *edition;
}

CLI::Option* addEditionFileOption(CLI::App& command, std::vector<std::string>& files,
                                  const std::string& help) {
  // Without allow_extra_args(false) a list option would also swallow the words after its file,
  // such as a BUTTON.
  return command.add_option("--edition-file", files, help)
      ->type_name("FILE")
      ->allow_extra_args(false)
      ->check(notAnOption());
}

const CLI::Validator& notAnOption() {
  static const CLI::Validator validator(
      [](std::string& value) -> std::string {
        // A lone "-" has size 1 and passes, so it can still stand for a standard stream.
        if (value.size() > 1 && value.front() == '-') {
          return "the value \"" + value + "\" looks like an option (for a file of that name, write ./" +
                 value + ")";
        }
        return {};
      },
      "", "not an option");
  return validator;
}

const CLI::Validator& aNumber() {
  static const CLI::Validator validator(
      [](std::string& value) -> std::string {
        // "-5" and "-.5" count as negative numbers and pass; "-q" is refused.
        const bool negative =
            value.size() > 1 && value[0] == '-' && ((value[1] >= '0' && value[1] <= '9') || value[1] == '.');
        if (value.size() > 1 && value.front() == '-' && !negative) {
          return "the value \"" + value + "\" looks like an option: the number was left out";
        }
        return {};
      },
      "", "a number");
  return validator;
}

const CLI::Validator& aFileName() {
  static const CLI::Validator validator(
      [](std::string& value) -> std::string {
        if (value.empty()) {
          return "the file name is empty (an unset variable?)";
        }
        return notAnOption()(value);
      },
      "", "a file name");
  return validator;
}

namespace {

// The option given more often than it may be, in `app` or the command it ran; none when there is none.
const CLI::Option* repeatedOption(const CLI::App& app) {
  for (const auto* option : app.get_options()) {
    // Options that collect a list may be repeated and are skipped; a single-valued one with the
    // Throw policy is what CLI11 refuses when it comes twice.
    if (option->count() > 1 && option->get_items_expected_max() == 1 &&
        option->get_multi_option_policy() == CLI::MultiOptionPolicy::Throw) {
      return option;
    }
  }
  for (const auto* command : app.get_subcommands()) {
    if (const auto* option = repeatedOption(*command)) {
      return option;
    }
  }
  return nullptr;
}

}  // namespace

std::string parseErrorText(const CLI::App& app, const std::string& what) {
  // The text is checked too, because the parse may have failed for another reason. `--timeout 5
  // --timeout 9` becomes "--timeout: given 2 times (5, 9); give it once".
  if (const auto* option = repeatedOption(app);
      option != nullptr && what.find("At Most") != std::string::npos) {
    std::string values;
    for (const auto& value : option->results()) {
      values += (values.empty() ? "" : ", ") + value;
    }
    return option->get_name() + ": given " + std::to_string(option->count()) + " times (" + values +
           "); give it once";
  }
  return what;
}

}  // namespace suite
