// A file that is written whole or not at all.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace suite {

// The content goes to a temporary file in the named file's folder, which takes the name only on commit;
// until then an existing file of that name stays as it was. A file dropped uncommitted, as on an error or
// an interrupt, leaves nothing behind. The name "-" stands for standard output.
class AtomicFile {
 public:
  // Makes the temporary file now, so that a path that cannot be written is told before the bench.
  static std::variant<AtomicFile, std::string> create(const std::string& path);

  AtomicFile(AtomicFile&& other) noexcept;
  AtomicFile& operator=(AtomicFile&&) = delete;
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;
  ~AtomicFile();

  const std::string& path() const { return path_; }
  bool toStandardOutput() const { return path_ == "-"; }

  // Writes `content` and gives the file its name (or writes it to `standardOutput`); on failure, the
  // cause, and the named file is left as it was.
  std::string commit(std::string_view content, std::ostream& standardOutput);

 private:
  explicit AtomicFile(std::string path, std::filesystem::path temporary = {});

  std::string path_;
  std::filesystem::path temporary_;  // empty once committed, or for standard output
};

// Two exports that would write one file (or both standard output): the message naming them, else empty.
std::string sharedExportPath(const std::vector<std::pair<std::string, std::string>>& optionsAndPaths);

}  // namespace suite
