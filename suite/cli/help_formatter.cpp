/*
 * Lays out the help entries for options and commands in two columns. The overrides of the CLI11
 * formatter supply a name and a description, and helpEntry does the padding and wrapping for both
 * kinds. make_option builds its name column from the option's name and the text of
 * make_option_opts, where repeated dots are tidied.
 */
#include "suite/cli/help_formatter.h"

#include <vector>

namespace suite {

namespace {

// The words of `text`, which holds no line breaks of its own.
std::vector<std::string_view> words(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t at = 0;
  while ((at = text.find_first_not_of(' ', at)) != std::string_view::npos) {
    // The last word has no blank after it, so find gives npos and the size takes its place. Runs
    // of blanks make no empty words: " ab  c" gives "ab" and "c".
    const auto end = std::min(text.find(' ', at), text.size());
    out.push_back(text.substr(at, end - at));
    at = end;
  }
  return out;
}

}  // namespace

HelpFormatter::HelpFormatter() {
  column_width(kHelpColumn);
}

std::string helpEntry(std::string_view name, std::string_view description) {
  std::string out = "  " + std::string(name);
  if (description.empty()) {
    return out + "\n";
  }
  const std::string indent(kHelpColumn, ' ');
  // The two leading blanks count, so a name of 28 characters already fills the 30 columns and gets
  // its own line; one of 27 still leaves a blank before the description.
  if (out.size() >= kHelpColumn) {
    out += "\n" + indent;
  } else {
    out.resize(kHelpColumn, ' ');
  }
  // Counts the characters on the current line, indentation included.
  std::size_t length = kHelpColumn;
  // A description's own line breaks stand; each line is wrapped on its own.
  std::size_t start = 0;
  bool firstLine = true;
  // The bound is inclusive so that a line after a final break is still handled; the last pass sets
  // start to size + 1, which ends the loop.
  while (start <= description.size()) {
    const auto end = std::min(description.find('\n', start), description.size());
    if (!firstLine) {
      out += "\n" + indent;
      length = kHelpColumn;
    }
    firstLine = false;
    bool lineStart = true;
    for (const auto word : words(description.substr(start, end - start))) {
      // The 1 is the joining blank: at length 95 a word of 4 ends exactly at 100 and stays, one of
      // 5 moves down. A word that begins a line is never moved, however long.
      if (!lineStart && length + 1 + word.size() > kHelpWidth) {
        out += "\n" + indent;
        length = kHelpColumn;
        lineStart = true;
      }
      if (!lineStart) {
        out += ' ';
        ++length;
      }
      out += word;
      length += word.size();
      lineStart = false;
    }
    start = end + 1;
  }
  return out + "\n";
}

std::string HelpFormatter::make_option(const CLI::Option* option, bool isPositional) const {
  return helpEntry(make_option_name(option, isPositional) + make_option_opts(option),
                   make_option_desc(option));
}

std::string HelpFormatter::make_option_opts(const CLI::Option* option) const {
  // A positional's name says what it takes; a type name that ends in "..." already says there may be more.
  if (option->get_positional() && option->get_option_text().empty()) {
    return option->get_expected_max() > 1 ? " ..." : "";
  }
  std::string opts = CLI::Formatter::make_option_opts(option);
  const std::string_view doubled = "... ...";
  if (const auto at = opts.find(doubled); at != std::string::npos) {
    // Keeps the first three dots and removes the blank and three dots after them.
    opts.erase(at + 3, 4);
  }
  return opts;
}

std::string HelpFormatter::make_subcommand(const CLI::App* command) const {
  return helpEntry(command->get_display_name(true), command->get_description());
}

}  // namespace suite
