// How deep a TOML text nests, told before it is parsed.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace suite {

// A place in a text: its line and column (in bytes), each from 1.
struct TextPlace {
  std::size_t line = 1;
  std::size_t column = 1;
};

// Where `text` first nests deeper than `levels`; none when it stays within them. The TOML parser descends
// once per level, and so does the release of the tables it builds, so a text nested some thousands deep
// runs either off the stack. Each part of a table header or of a dotted key counts a level, and so does
// each array and inline table; strings and comments are passed over as TOML reads them. Text that is not
// TOML may be counted deeper than a parser would go, never shallower.
std::optional<TextPlace> deeperThan(std::string_view text, std::size_t levels);

}  // namespace suite
