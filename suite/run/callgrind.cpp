#include "suite/run/callgrind.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <istream>
#include <map>
#include <utility>

namespace suite {

namespace {

// The phases in the order of InstructionCounts' fields.
std::array<std::string_view, 3> functionsOf(const PhaseFunctions& phases) {
  return {phases.construction, phases.find, phases.destruction};
}

// Whether a profiled name is `function` itself: a C function as named ("fill"), a C++ one with its
// parameter list ("TVTForm::FillTree(int)"); a recursive call's "...'2" (already inside the outer call)
// and a split-off part's "... [clone .cold]" or "fill.cold" are not.
bool isFunction(std::string_view profiled, std::string_view function) {
  if (profiled == function) {
    return true;
  }
  if (!profiled.starts_with(function) || profiled.substr(function.size(), 1) != "(") {
    return false;
  }
  const auto rest = profiled.substr(function.size());
  return rest.find('\'') == std::string_view::npos && rest.find(" [clone") == std::string_view::npos;
}

std::vector<std::string_view> words(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t at = 0;
  while (at < line.size()) {
    const auto begin = line.find_first_not_of(" \t", at);
    if (begin == std::string_view::npos) {
      break;
    }
    const auto end = std::min(line.find_first_of(" \t", begin), line.size());
    out.push_back(line.substr(begin, end - begin));
    at = end;
  }
  return out;
}

std::optional<std::uint64_t> number(std::string_view text) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  std::uint64_t value = 0;
  for (const char c : text) {
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return value;
}

// Function names in callgrind's compressed form: "(12) name" defines number 12, "(12)" refers to it.
class FunctionNames {
 public:
  // Names from fn= and cfn= lines must go through one object, since a number defined on either may
  // be referred to on the other. "(12) A::Find(int)" stores the text from two past the bracket,
  // and a later "(12)" gives it back. A number not yet defined yields an empty name, which matches
  // no phase.
  std::string_view resolve(std::string_view text) {
    if (!text.starts_with('(')) {
      return text;
    }
    const auto close = text.find(')');
    if (close == std::string_view::npos) {
      return text;
    }
    const std::string id(text.substr(1, close - 1));
    if (close + 1 < text.size()) {
      return names_[id] = std::string(text.substr(close + 2));
    }
    return names_[id];
  }

 private:
  std::map<std::string, std::string> names_;
};

}  // namespace

std::vector<std::string> callgrindArguments(const PhaseFunctions& phases,
                                            const std::filesystem::path& profile) {
  std::vector<std::string> arguments{"--tool=callgrind", "--collect-atstart=no",
                                     "--callgrind-out-file=" + profile.string()};
  // Callgrind names a C function as it stands and a C++ one with its parameters; a name never matches
  // both patterns, so no call toggles twice.
  for (const auto function : functionsOf(phases)) {
    arguments.push_back("--toggle-collect=" + std::string(function));
    arguments.push_back("--toggle-collect=" + std::string(function) + "(*");
  }
  return arguments;
}

std::variant<InstructionCounts, std::string> readCallgrindProfile(std::istream& profile,
                                                                  const PhaseFunctions& phases) {
  const auto functions = functionsOf(phases);
  std::array<std::uint64_t, 3> counts{};
  std::array<bool, 3> seen{};
  std::size_t positions = 1;
  std::optional<std::size_t> instructionColumn;
  std::optional<std::uint64_t> total;
  FunctionNames names;
  constexpr std::size_t kNoPhase = 3;
  std::size_t phase = kNoPhase;  // of the function whose costs follow
  // The calls into the phases from outside them: the trees grown, and the find function's call sites.
  std::string callee;
  std::optional<std::uint64_t> pendingCalls;  // of the call whose inclusive cost the next cost line is
  std::uint64_t trees = 0;
  std::uint64_t missedSearch = 0;
  std::uint64_t missedSearchCalls = 0;

  std::string line;
  while (std::getline(profile, line)) {
    const std::string_view text(line);
    if (text.starts_with("positions:")) {
      positions = words(text.substr(10)).size();
    } else if (text.starts_with("events:")) {
      const auto events = words(text.substr(7));
      for (std::size_t i = 0; i < events.size(); ++i) {
        if (events[i] == "Ir") {
          instructionColumn = i;
        }
      }
    } else if (text.starts_with("totals:") || text.starts_with("summary:")) {
      const auto values = words(text.substr(text.find(':') + 1));
      if (instructionColumn && *instructionColumn < values.size()) {
        total = number(values[*instructionColumn]);
      }
    } else if (text.starts_with("fn=")) {
      const auto name = names.resolve(text.substr(3));
      phase = kNoPhase;
      for (std::size_t i = 0; i < functions.size(); ++i) {
        if (isFunction(name, functions[i])) {
          phase = i;
          seen[i] = true;
        }
      }
    } else if (text.starts_with("cfn=")) {
      callee = names.resolve(text.substr(4));
    } else if (text.starts_with("calls=")) {
      const auto values = words(text.substr(6));
      pendingCalls = values.empty() ? std::nullopt : number(values.front());
    } else if (!text.empty() && (std::isdigit(static_cast<unsigned char>(text[0])) != 0 || text[0] == '+' ||
                                 text[0] == '-' || text[0] == '*')) {
      // A cost line: its positions, then one count per event; after "calls=", the call's inclusive cost.
      const auto calls = std::exchange(pendingCalls, std::nullopt);
      if (!instructionColumn) {
        continue;
      }
      const auto values = words(text);
      const auto column = positions + *instructionColumn;
      const auto value = column < values.size() ? number(values[column]) : std::optional<std::uint64_t>(0);
      if (!value) {
        return "a cost line that cannot be read: " + line;
      }
      if (phase != kNoPhase) {
        counts[phase] += *value;
      } else if (calls && isFunction(callee, phases.construction)) {
        trees += *calls;
      } else if (calls && isFunction(callee, phases.find) && *calls > missedSearchCalls) {
        // The site that calls the search most often is the loop of searches for a name that no entry
        // has: each of them visits every entry, at the same cost.
        missedSearchCalls = *calls;
        missedSearch = *value;
      }
    }
  }
  if (!instructionColumn) {
    return std::string("the profile counts no instructions (no \"Ir\" event)");
  }
  for (std::size_t i = 0; i < functions.size(); ++i) {
    if (!seen[i]) {
      const std::string function(functions[i]);
      return "the profile shows no call of " + function + ", as named or with a parameter list (" + function +
             "(...)): if [phases] names it as callgrind does, the compiler inlined it or split it off (" +
             function +
             ".constprop.0, say); keep it out of line (for the project's twins, build without "
             "link-time optimisation, -DVANTREL_LTO=OFF)";
    }
  }
  const InstructionCounts result{counts[0], counts[1], counts[2], missedSearch, missedSearchCalls, trees};
  if (total && *total != result.total()) {
    return "the phases' instructions (" + std::to_string(result.total()) + ") differ from all collected (" +
           std::to_string(*total) + "): a phase function runs inside another";
  }
  return result;
}

std::string missingValgrindText() {
  return "valgrind is not installed (no valgrind on PATH): install the Debian package valgrind";
}

std::variant<InstructionCounts, std::string> readCallgrindProfile(const std::filesystem::path& profile,
                                                                  const PhaseFunctions& phases) {
  std::ifstream in(profile);
  // ProfileFile makes the file beforehand, so its existence does not show that callgrind wrote to
  // it; peek tells an empty one apart.
  if (!in || in.peek() == std::ifstream::traits_type::eof()) {
    return "callgrind wrote no profile to " + profile.string();
  }
  return readCallgrindProfile(in, phases);
}

// mkstemps fills in the X's of `pattern` and creates the file, which reserves the name; 4 is the
// length of ".out" behind them. path_ is set last, so after a failure it stays empty and the
// destructor removes nothing.
ProfileFile::ProfileFile() {
  std::error_code error;
  const auto folder = std::filesystem::temp_directory_path(error);
  if (error) {
    error_ = "no temporary folder for the profile: " + error.message();
    return;
  }
  std::string pattern = (folder / "vantrel-callgrind-XXXXXX.out").string();
  const int fd = mkstemps(pattern.data(), 4);
  if (fd < 0) {
    error_ = "cannot make a profile file in " + folder.string() + ": " + std::strerror(errno);
    return;
  }
  close(fd);
  path_ = pattern;
}

ProfileFile::~ProfileFile() {
  if (!path_.empty()) {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
}

}  // namespace suite
