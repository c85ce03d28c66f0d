/*
 * Reads the message boxes out of the JSON lines that a window's display wrote, and judges what the
 * window showed. TakeMessages drains the output buffer; the three checks take plain lines and
 * boxes, keep no state, and return an empty text when everything fits or a description of the
 * first mismatch.
 */
#include "edition_driver.h"

#include <sstream>
#include <variant>

#include <nlohmann/json.hpp>

#include "suite/editions/timing_report.h"
#include "suite/run/protocol_client.h"
#include "suite/util/latin1.h"
#include "tests/support/generated_name.h"

namespace reliability {

EditionDriver::EditionDriver() = default;
EditionDriver::~EditionDriver() = default;

std::vector<MessageBox> EditionDriver::TakeMessages() {
  std::vector<MessageBox> boxes;
  std::istringstream lines{std::string(outBuffer_.Text())};
  for (std::string line; std::getline(lines, line);) {
    // With exceptions off, a line that is not JSON, such as one cut short, parses to a discarded
    // value, which is not an object and is skipped.
    const nlohmann::json event = nlohmann::json::parse(line, nullptr, false);
    if (event.is_object() && event.value("event", "") == "message") {
      boxes.push_back({event.value("kind", ""), suite::latin1Bytes(event.value("title", "")),
                       suite::latin1Bytes(event.value("text", ""))});
    }
  }
  // Clears every line, not just the message events, so a box is returned once and other events are
  // gone after the call.
  outBuffer_.Clear();
  return boxes;
}

std::string ListingProblem(const std::vector<std::string>& lines, std::string_view rootLine,
                           std::string_view listSuffix) {
  if (lines.empty() || lines[0] != rootLine) {
    return "the listing does not begin with the root line";
  }
  if (lines.size() < 101) {
    return "the listing holds " + std::to_string(lines.size()) + " lines, fewer than 101";
  }
  // The indent that a line may have at most: a list's children are two blanks in from it.
  std::size_t deepest = 2;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    const std::size_t indent = line.find_first_not_of(' ');
    // A line of blanks only has no indent and is refused here, before substr below would throw on
    // npos.
    if (indent == std::string_view::npos || indent < 2 || indent % 2 != 0 || indent > deepest) {
      return "line " + std::to_string(i) + " is indented wrongly: \"" + lines[i] + "\"";
    }
    std::string_view name = line.substr(indent);
    const bool isList = name.ends_with(listSuffix);
    if (isList) {
      name.remove_suffix(listSuffix.size());
    }
    if (!IsGeneratedName(name)) {
      return "line " + std::to_string(i) + " holds no name: \"" + lines[i] + "\"";
    }
    // Only a list can have a deeper line after it: after a list at indent 2 the next may stand at
    // 2 or 4, after an entry at 2 only at 2. Going back out is free at any point.
    deepest = isList ? indent + 2 : indent;
  }
  return {};
}

std::string SearchLinesProblem(const std::vector<std::string>& lines) {
  struct Search {
    std::string_view label;
    std::string_view tail;  // how a path of the name ends
  };
  static const Search kSearches[] = {
      {"Search a: ", "\\a"}, {"Search ax: ", "\\ax"}, {"Search axv: ", "\\axv"}, {"Search axve: ", "\\axve"}};
  if (lines.size() != 40) {
    return "the list box holds " + std::to_string(lines.size()) + " lines, not 40";
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Search& search = kSearches[i % 4];
    const std::string_view line = lines[i];
    if (!line.starts_with(search.label)) {
      return "line " + std::to_string(i) + " is not a search line: \"" + lines[i] + "\"";
    }
    const std::string_view path = line.substr(search.label.size());
    // An empty path means the name was not found. Otherwise "C:\bq\ax" fits "Search ax: ", while
    // "C:\max" does not, as the tail includes the backslash.
    if (!path.empty() && (!path.starts_with("C:\\") || !path.ends_with(search.tail))) {
      return "line " + std::to_string(i) + " holds a wrong path: \"" + lines[i] + "\"";
    }
  }
  return {};
}

std::string ReportProblem(const std::vector<MessageBox>& messages, suite::ReportFormat format) {
  if (messages.size() != 1) {
    return std::to_string(messages.size()) + " message boxes, not one";
  }
  if (messages[0].kind != "information") {
    return "a box of kind " + messages[0].kind + ": " + messages[0].text;
  }
  const auto report = suite::parseTimingReport(messages[0].text, format);
  if (const auto* error = std::get_if<suite::TimingReportError>(&report)) {
    return "the report does not read: " + error->cause + ": " + messages[0].text;
  }
  return {};
}

}  // namespace reliability
