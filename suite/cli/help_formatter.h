// How the runner's --help is laid out: each option's description wrapped to the width of a terminal and
// indented under itself, and a list option's "..." written once.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include <CLI/CLI.hpp>

namespace suite {

// The width --help's lines keep to, footers included, and the column where descriptions begin.
inline constexpr std::size_t kHelpWidth = 100;
inline constexpr std::size_t kHelpColumn = 30;

class HelpFormatter final : public CLI::Formatter {
 public:
  HelpFormatter();
  std::string make_option(const CLI::Option* option, bool isPositional) const override;
  std::string make_option_opts(const CLI::Option* option) const override;
  std::string make_subcommand(const CLI::App* command) const override;
};

// `name` in the first column, then `description` broken at blanks into lines of at most kHelpWidth
// characters, each continuation indented to the column; a name that reaches the column puts the
// description on the next line. A word longer than a line stands alone on its line.
std::string helpEntry(std::string_view name, std::string_view description);

}  // namespace suite
