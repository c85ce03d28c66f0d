// Counting the instructions of each timed phase: the twin runs under callgrind, which collects only
// while one of the edition's phase functions runs, and its profile is read back per function.
#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "suite/editions/editions.h"

namespace suite {

// Instructions executed inside each phase's function over one press, callees included.
struct InstructionCounts {
  std::uint64_t construction = 0;
  std::uint64_t find = 0;
  std::uint64_t destruction = 0;
  // Of the find phase, the call site that searches most often: the searches for a name that no entry
  // has, each visiting every entry of its tree. Their instructions and number; and the trees grown.
  std::uint64_t missedSearch = 0;
  std::uint64_t missedSearchCalls = 0;
  std::uint64_t trees = 0;

  std::uint64_t total() const { return construction + find + destruction; }
  friend bool operator==(const InstructionCounts&, const InstructionCounts&) = default;
};

// The valgrind arguments (after the program) that profile one twin into `profile`, collecting only inside
// `phases`' functions.
std::vector<std::string> callgrindArguments(const PhaseFunctions& phases,
                                            const std::filesystem::path& profile);

// The phases' instructions from a callgrind profile; on failure, the cause. A phase function that the
// profile never shows, or phases that overlap (one called inside another), make it fail.
std::variant<InstructionCounts, std::string> readCallgrindProfile(std::istream& profile,
                                                                  const PhaseFunctions& phases);

// The same from the profile file at `profile`; an empty or missing file is a failure.
std::variant<InstructionCounts, std::string> readCallgrindProfile(const std::filesystem::path& profile,
                                                                  const PhaseFunctions& phases);

// The line to tell when valgrind is missing: which Debian package to install.
std::string missingValgrindText();

// A profile file of one run in the temporary folder, made empty and removed when dropped.
class ProfileFile {
 public:
  // On failure, the file has no path and `error` tells why.
  ProfileFile();
  ~ProfileFile();
  ProfileFile(const ProfileFile&) = delete;
  ProfileFile& operator=(const ProfileFile&) = delete;

  const std::filesystem::path& path() const { return path_; }
  const std::optional<std::string>& error() const { return error_; }

 private:
  std::filesystem::path path_;
  std::optional<std::string> error_;
};

}  // namespace suite
