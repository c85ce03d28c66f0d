#include "tests/support/fake_twins.h"

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace suite::testing {

namespace {

// Single-quoted for sh: a quote inside ends the quoting, is escaped, and quoting resumes.
std::string shellQuoted(std::string_view text) {
  // The text it's becomes 'it'\''s', which sh reads back as it's.
  std::string out = "'";
  for (const char c : text) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

// The JSON is an argument and not the format, so printf leaves its percent signs and backslashes
// alone.
std::string printLine(std::string_view json) {
  return "printf '%s\\n' " + shellQuoted(json);
}

}  // namespace

std::string ostraReport(std::string_view total, std::string_view construction, std::string_view destruction,
                        std::string_view find) {
  const auto line = [](std::string_view label, std::string_view time) {
    std::string padded(label);
    // Pads with spaces to 25 characters. resize would cut a longer label, but the longest here,
    // "Construction:", has 13.
    padded.resize(25, ' ');
    return padded + "\t" + std::string(time) + "\r\n";
  };
  return line("Time:", total) + line("Construction:", construction) + line("Destruction:", destruction) +
         line("Find:", find);
}

std::string jsonString(std::string_view text) {
  // dump adds the surrounding quotes and the escapes; it throws when the text is not valid UTF-8.
  return nlohmann::json(std::string(text)).dump();
}

std::vector<std::string> soundSearchLines(std::size_t passes) {
  std::vector<std::string> lines;
  for (std::size_t pass = 0; pass < passes; ++pass) {
    lines.push_back("Search a: C:\\a");
    lines.push_back(pass % 2 == 0 ? "Search ax: C:\\qrs\\ax" : "Search ax: ");
    lines.push_back("Search axv: C:\\b\\cdefghij\\axv");
    lines.push_back("Search axve: ");
  }
  return lines;
}

std::vector<std::string> soundListing() {
  return {"C: (LIST)", "  ab", "  cd (LIST)", "    ef (LIST)", "      g", "    hijklmno", "  pq"};
}

Behaviour Behaviour::pressDoes(std::string commands) {
  Behaviour behaviour;
  behaviour.onPress = std::move(commands);
  return behaviour;
}

Behaviour Behaviour::shows(std::string message, std::string commands) {
  Behaviour behaviour;
  behaviour.message = std::move(message);
  behaviour.onPress = std::move(commands);
  return behaviour;
}

Behaviour Behaviour::beginsWith(std::string line) {
  Behaviour behaviour;
  behaviour.firstLine = std::move(line);
  return behaviour;
}

Behaviour Behaviour::afterThePress(std::string message, std::string onRead, std::string onClose) {
  Behaviour behaviour;
  behaviour.message = std::move(message);
  behaviour.onRead = std::move(onRead);
  behaviour.onClose = std::move(onClose);
  return behaviour;
}

Behaviour Behaviour::lists(std::vector<std::string> lines, std::string message) {
  Behaviour behaviour;
  behaviour.lines = std::move(lines);
  behaviour.message = std::move(message);
  return behaviour;
}

FakeTwinDir::FakeTwinDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "vantrel-fake-twins-XXXXXX").string();
  // mkdtemp writes the chosen name over the X characters in place, so the pattern must be writable
  // and path_ is taken from it afterwards.
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("cannot make a temporary folder");
  }
  path_ = pattern;
}

FakeTwinDir::~FakeTwinDir() {
  // With an error code remove_all reports failure without throwing, which a destructor must not
  // do.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void FakeTwinDir::addScript(std::string_view name, std::string_view body) {
  const auto file = path_ / name;
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the script can be run.
  std::ofstream(file) << "#!/bin/sh\n" << body;
  std::filesystem::permissions(file, std::filesystem::perms::owner_all);
}

void FakeTwinDir::add(std::string_view name, const Behaviour& behaviour) {
  std::string script =
      printLine(behaviour.firstLine.empty() ? R"({"event":"ready","window":"VTForm","caption":"Fake"})"
                                            : behaviour.firstLine) +
      "\n";
  script += "while read -r command argument; do\n  case \"$command\" in\n";
  script += "    press)\n      pressed=$argument\n";
  if (!behaviour.onPress.empty()) {
    script += "      " + behaviour.onPress + "\n";
  }
  if (!behaviour.message.empty()) {
    script += "      " +
              printLine(R"({"event":"message","kind":")" + behaviour.messageKind +
                        R"(","title":"Fake","text":)" + jsonString(behaviour.message) + "}") +
              "\n      read -r command argument\n      " + printLine(R"({"reply":"dismiss","ok":true})") +
              "\n";
  }
  script += "      " + printLine(R"({"reply":"press","ok":true,"control":"bBenchCreate"})") + " ;;\n";
  const auto readReply = [](const std::vector<std::string>& lines) {
    return printLine(R"({"reply":"read","ok":true,"control":"ListBox1","lines":)" +
                     nlohmann::json(lines).dump() + "}");
  };
  script += "    read)\n";
  if (!behaviour.onRead.empty()) {
    script += "      " + behaviour.onRead + "\n";
  }
  if (behaviour.lines) {
    script += "      " + readReply(*behaviour.lines) + " ;;\n";
  } else {
    script += "      case \"$pressed\" in\n        bCreateTree|1005) " + readReply(soundListing()) +
              " ;;\n        *) " + readReply(soundSearchLines()) + " ;;\n      esac ;;\n";
  }
  script += "    close)\n";
  if (!behaviour.onClose.empty()) {
    script += "      " + behaviour.onClose + "\n";
  }
  script += "      " + printLine(R"({"reply":"close","ok":true})") + "; exit 0 ;;\n";
  script += "    *) " + printLine(R"({"ok":false,"command":"?","error":"unknown command"})") + " ;;\n";
  script += "  esac\ndone\n";
  addScript(name, script);
}

}  // namespace suite::testing
