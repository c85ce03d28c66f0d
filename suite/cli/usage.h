// What every command shares in reading its options: the error that ends it with the usage status, and
// the checks that turn a value into what the command runs with.
#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "suite/editions/editions.h"

namespace CLI {
class App;
class Option;
class ParseError;
class Validator;
}  // namespace CLI

namespace suite {

// Bad input: the command stops before it runs anything, with this message and kExitUsage.
struct UsageError {
  std::string message;
};

// The value, or the message as a UsageError.
template <typename T>
T take(std::variant<T, std::string> parsed) {
  if (auto* message = std::get_if<std::string>(&parsed)) {
    throw UsageError{*message};
  }
  return std::get<T>(parsed);
}

// `option` takes a whole number from `lowest` to `highest`, which CLI11 then holds in the option's own type;
// any other value stops the command line as bad input with a plain message naming the option ("--runs: -1
// is negative (from 1 to 100000)"), and one that looks like an option is refused as aNumber() refuses it.
CLI::Option* wholeNumber(CLI::Option* option, std::uint64_t lowest, std::uint64_t highest);

// Likewise a finite decimal number from `lowest` to `highest`, each bound included, with `unit` after the
// bounds in the message ("seconds", "%").
CLI::Option* realNumber(CLI::Option* option, double lowest, double highest, std::string_view unit = {});

inline constexpr double kDefaultTimeout = 300;

// --timeout S on `command`, the seconds read into `seconds`.
CLI::Option* addTimeoutOption(CLI::App& command, double& seconds, const std::string& help);

// The time that --timeout's seconds allow.
std::chrono::milliseconds timeoutOf(double seconds);

// The edition of that name; an unknown one is a UsageError naming the known ones, or, for the name of one
// of the command's `added` editions (of --edition-file), saying that those run without being named.
Edition requireEdition(const std::string& name, std::span<const Edition> added = {});

// --edition-file FILE on `command`, repeatable, read into `files`: the editions those files describe, for
// this command only (read with addedEditions).
CLI::Option* addEditionFileOption(CLI::App& command, std::vector<std::string>& files,
                                  const std::string& help);

// A value that looks like an option is one the user forgot, and the option took the next flag instead.
const CLI::Validator& notAnOption();

// The value of an option that takes a number: one that looks like an option (-q, --quiet) is refused, a
// negative number goes on to the number's own check, which says what is wrong with it.
const CLI::Validator& aNumber();

// The value of an option that takes a list of numbers (--pin 2-3,6): not empty, which an unset variable
// leaves and which would silently mean none, and otherwise as aNumber() takes it.
const CLI::Validator& aNumberList();

// The value of an option that takes a file or folder: neither empty (an unset variable in a script
// leaves "") nor one that looks like an option.
const CLI::Validator& aFileName();

// The reason CLI11's error names, said plainly where it says it obscurely: an option given twice.
std::string parseErrorText(const CLI::App& app, const CLI::ParseError& error);

}  // namespace suite
