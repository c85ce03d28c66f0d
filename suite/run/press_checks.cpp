/*
 * Checks two texts that a press leaves behind, the search lines and the indented listing of a
 * tree, and tells the first fault it meets or nothing when the lines fit. Helpers judge a line by
 * itself; searchLinesFault adds which name is due and how many lines there must be, and
 * listingFault adds what a line's level and marker demand of the next. Entry names obey the same
 * rule in both.
 */
#include "suite/run/press_checks.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <variant>

#include "suite/util/latin1.h"
#include "suite/util/line_text.h"

namespace suite {

namespace {

constexpr std::string_view kRoot = "C:";
constexpr std::array<std::string_view, 4> kSearchedNames = {"a", "ax", "axv", "axve"};
// The object designs mark a list's line with the first, the plain designs with the second.
constexpr std::array<std::string_view, 2> kListMarkers = {" (LIST)", " ###"};
constexpr std::size_t kLongestName = 8;
constexpr std::size_t kIndentPerLevel = 2;
// Of a line quoted in a cause; the rest is cut.
constexpr std::size_t kQuotedBytes = 200;

// Compares with the letters themselves, so capitals, digits, blanks and bytes beyond ASCII all
// fail, whatever the locale.
bool wellFormedName(std::string_view name) {
  return !name.empty() && name.size() <= kLongestName &&
         std::ranges::all_of(name, [](char c) { return c >= 'a' && c <= 'z'; });
}

// A twin's text (Latin-1 bytes) in quotes, fit for a terminal: cut short, its control characters escaped.
std::string quoted(std::string_view text) {
  std::string out(1, '"');
  // The cut comes before the conversion: in Latin-1 a byte is a whole character, while a cut in
  // UTF-8 could split one.
  out += terminalText(latin1ToUtf8(text.substr(0, kQuotedBytes)));
  out += text.size() > kQuotedBytes ? "...\"" : "\"";
  return out;
}

std::string notAName(std::string_view name) {
  return quoted(name) + " is no entry name (1 to 8 letters from a to z)";
}

// "line 5 "Found C:\a": ", the start of a cause.
std::string lineAt(std::size_t index, std::string_view line) {
  return "line " + std::to_string(index + 1) + " " + quoted(line) + ": ";
}

// Why `line` is not the search line for `name`.
std::optional<std::string> searchLineFault(std::string_view line, std::string_view name) {
  const std::string label = "Search " + std::string(name) + ": ";
  if (!line.starts_with(label)) {
    return "not " + quoted(label) + " followed by nothing or a path";
  }
  std::string_view path = line.substr(label.size());
  // A search that found nothing leaves the bare label, its last blank included.
  if (path.empty()) {
    return std::nullopt;
  }
  if (!path.starts_with(std::string(kRoot) + "\\")) {
    return "the path does not begin at the root, C:";
  }
  path.remove_prefix(kRoot.size() + 1);
  std::string_view last;
  // Takes the path apart name by name: "b\ax" gives "b", then "ax", which stays in `last`. A
  // doubled or trailing backslash leaves an empty part, which is refused as a name.
  for (;;) {
    const auto at = path.find('\\');
    last = path.substr(0, at);
    if (!wellFormedName(last)) {
      return notAName(last);
    }
    if (at == std::string_view::npos) {
      break;
    }
    path.remove_prefix(at + 1);
  }
  if (last != name) {
    return "the path ends in " + quoted(last) + ", not in the name searched for, " + std::string(name);
  }
  return std::nullopt;
}

// A line of a listing after the root's, as it reads.
struct ListingLine {
  std::size_t level = 0;  // 1 for the root, 2 for its entries
  bool list = false;
};

// `line` as an entry's line of a listing whose lists end in `marker`; the cause when it is none.
std::variant<ListingLine, std::string> listingLine(std::string_view line, std::string_view marker) {
  // A line of blanks only has no other character to find, so min makes its length the indent; it
  // then fails for its empty name. An empty line has indent 0 and fails just below.
  const auto indent = std::min(line.find_first_not_of(' '), line.size());
  if (indent == 0) {
    return std::string("no indent, which only the root's line has");
  }
  if (indent % kIndentPerLevel != 0) {
    return "an indent of " + std::to_string(indent) + " blanks, not two a level";
  }
  std::string_view name = line.substr(indent);
  // Two blanks give level 2 and four give level 3, as the root without any is level 1.
  ListingLine read{indent / kIndentPerLevel + 1, name.ends_with(marker)};
  if (read.list) {
    name.remove_suffix(marker.size());
  } else {
    // The name check below would refuse such a line too, but only as a bad name; this tells that
    // the two kinds of marker are mixed.
    for (const auto other : kListMarkers) {
      if (other != marker && name.ends_with(other)) {
        return "a list marked " + quoted(other) + ", the root " + quoted(marker);
      }
    }
  }
  if (!wellFormedName(name)) {
    return notAName(name);
  }
  return read;
}

std::string listFault(std::size_t index, std::string_view line, std::string_view fault) {
  return "its listing is wrong: " + lineAt(index, line) + std::string(fault);
}

}  // namespace

std::optional<std::string> searchLinesFault(std::span<const std::string> lines, std::size_t passes) {
  const std::size_t expected = passes * kSearchedNames.size();
  const std::string press = " of " + std::to_string(passes) + " passes, four searches each";
  // The lines that are there are judged before their number, so a wrong line is told ahead of a
  // missing or surplus one.
  for (std::size_t i = 0; i < std::min(lines.size(), expected); ++i) {
    if (const auto fault = searchLineFault(lines[i], kSearchedNames[i % kSearchedNames.size()])) {
      return "its search lines are wrong: " + lineAt(i, lines[i]) + *fault;
    }
  }
  if (lines.size() < expected) {
    const auto missing = lines.size();
    return "its search lines are wrong: line " + std::to_string(missing + 1) + ", " +
           quoted("Search " + std::string(kSearchedNames[missing % kSearchedNames.size()]) + ": ") +
           " and a path or nothing, is missing: the list box holds " + std::to_string(lines.size()) +
           " lines, not the " + std::to_string(expected) + press;
  }
  if (lines.size() > expected) {
    return "its search lines are wrong: " + lineAt(expected, lines[expected]) + "one line more than the " +
           std::to_string(expected) + press;
  }
  return std::nullopt;
}

std::optional<std::string> listingFault(std::span<const std::string> lines) {
  const std::string roots = quoted(std::string(kRoot) + std::string(kListMarkers[0])) + " or " +
                            quoted(std::string(kRoot) + std::string(kListMarkers[1]));
  if (lines.empty()) {
    return "its listing is wrong: it is empty, without even the root's line, " + roots;
  }
  // The root's line settles the marker for the whole listing; later lines are held to it.
  const auto marker = std::ranges::find_if(kListMarkers, [&](std::string_view candidate) {
    return lines.front() == std::string(kRoot) + std::string(candidate);
  });
  if (marker == kListMarkers.end()) {
    return listFault(0, lines.front(), "not the root's line, " + roots);
  }
  // The root counts as a list already read, so the line after it must be at level 2.
  ListingLine before{1, true};
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const auto read = listingLine(lines[i], *marker);
    if (const auto* fault = std::get_if<std::string>(&read)) {
      return listFault(i, lines[i], *fault);
    }
    const auto& line = std::get<ListingLine>(read);
    // Only steps down are limited to one level. A step up may be of several, from level 4 back to
    // 2, say, as it closes all the lists between.
    if (line.level > before.level + 1) {
      return listFault(i, lines[i],
                       std::to_string(line.level - before.level) + " levels below line " + std::to_string(i) +
                           ", not one");
    }
    // Deeper jumps are already ruled out, so this line is level with the list before it or above
    // it. The cause therefore quotes the list, one line back.
    if (before.list && line.level != before.level + 1) {
      return listFault(
          i - 1, lines[i - 1],
          "a list without entries: line " + std::to_string(i + 1) + " is not one level below it");
    }
    if (!before.list && line.level == before.level + 1) {
      return listFault(i, lines[i], "one level below line " + std::to_string(i) + ", a leaf's");
    }
    before = line;
  }
  // The loop judges a list by the line after it, which the last line does not have. A listing of
  // the root alone fails here as well.
  if (before.list) {
    const auto last = lines.size() - 1;
    return listFault(last, lines[last], "a list without entries: the listing ends with it");
  }
  return std::nullopt;
}

}  // namespace suite
