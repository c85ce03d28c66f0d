#include "suite/cli/usage.h"

#include <cmath>
#include <functional>
#include <utility>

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

// A value of `option` that looks like an option is refused as aNumber() refuses it; any other goes to
// `read`, which may write it again for CLI11 to read, and throws the UsageError of one that is no number the
// option takes: thrown, not returned as CLI11's own error, so that the plain message stands as it is.
CLI::Option* readAsNumber(CLI::Option* option, std::function<void(std::string&)> read) {
  return option->transform(CLI::Validator(
      [read = std::move(read)](std::string& text) {
        auto refused = aNumber()(text);
        if (refused.empty()) {
          read(text);
        }
        return refused;
      },
      "", "a number"));
}

}  // namespace

CLI::Option* wholeNumber(CLI::Option* option, std::uint64_t lowest, std::uint64_t highest) {
  // In decimal, which CLI11 would otherwise read as octal after a leading zero.
  return readAsNumber(option, [name = option->get_name(), lowest, highest](std::string& text) {
    text = std::to_string(take(parseWhole(name, text, lowest, highest)));
  });
}

CLI::Option* realNumber(CLI::Option* option, double lowest, double highest, std::string_view unit) {
  return readAsNumber(option, [name = option->get_name(), lowest, highest, unit = std::string(unit)](
                                  std::string& text) { take(parseReal(name, text, lowest, highest, unit)); });
}

CLI::Option* addTimeoutOption(CLI::App& command, double& seconds, const std::string& help) {
  return realNumber(command.add_option("--timeout", seconds, help)->type_name("S")->capture_default_str(),
                    kShortestTimeout, kLongestTimeout, "seconds");
}

std::chrono::milliseconds timeoutOf(double seconds) {
  return std::chrono::milliseconds(static_cast<long long>(std::llround(seconds * 1000)));
}

Edition requireEdition(const std::string& name, std::span<const Edition> added) {
  const auto edition = findEdition(name);
  if (const auto own = std::ranges::find(added, name, &Edition::name); !edition && own != added.end()) {
    throw UsageError{"unknown edition \"" + name + "\": it is " + own->source.string() +
                     "'s, and an edition of --edition-file runs without being named (leave \"" + name +
                     "\" out; to name it, put its file into the folder VANTREL_EDITIONS names)"};
  }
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

namespace {

// A value that may not be empty, as an unset variable in a script leaves it (`what` names what is then
// empty), and is otherwise checked by `then`.
CLI::Validator notEmptyThen(const char* what, const CLI::Validator& then, const char* name) {
  return CLI::Validator(
      [what, &then](std::string& value) -> std::string {
        return value.empty() ? std::string(what) + " is empty (an unset variable?)" : then(value);
      },
      "", name);
}

}  // namespace

const CLI::Validator& aNumberList() {
  static const CLI::Validator validator = notEmptyThen("the list", aNumber(), "a list of numbers");
  return validator;
}

const CLI::Validator& aFileName() {
  static const CLI::Validator validator = notEmptyThen("the file name", notAnOption(), "a file name");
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

std::string parseErrorText(const CLI::App& app, const CLI::ParseError& error) {
  const auto* option = repeatedOption(app);
  if (option == nullptr || dynamic_cast<const CLI::ArgumentMismatch*>(&error) == nullptr) {
    return error.what();
  }
  std::string values;
  for (const auto& value : option->results()) {
    values += (values.empty() ? "" : ", ") + value;
  }
  return option->get_name() + ": given " + std::to_string(option->count()) + " times (" + values +
         "); give it once";
}

}  // namespace suite
