// A file that is written whole or not at all.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace suite {

// The content goes to a temporary file in the named file's folder, made at the commit, which takes the name
// once written whole; until then an existing file of that name stays as it was. A symbolic link is followed:
// the file at its end is replaced, and the link stays. A commit that fails leaves nothing behind, and one
// holds the signals that end a run until it is done, so that none leaves a temporary file either. The name
// "-" stands for standard output; a name that is not a regular file (a device, a FIFO, /dev/fd/N) is written
// in place, as standard output is.
class AtomicFile {
 public:
  // Checks now that the path can be written (its folder is there and may be written in), so that one that
  // cannot is told before the bench; makes nothing yet.
  static std::variant<AtomicFile, std::string> create(const std::string& path);

  const std::string& path() const { return path_; }
  // "-", or a name for the runner's own standard output (/dev/stdout): the content goes to the stream.
  bool toStandardOutput() const { return way_ == Way::StandardOutput; }

  // Writes `content` and gives the file its name (or writes it to `standardOutput`); on failure, the
  // cause, and the named file is left as it was.
  std::string commit(std::string_view content, std::ostream& standardOutput) const;

 private:
  // How the content reaches the file.
  enum class Way { Renamed, InPlace, StandardOutput };

  AtomicFile(std::string path, std::filesystem::path target, Way way);

  std::string path_;
  std::filesystem::path target_;  // the file written: the end of the name's links
  Way way_;
};

// Whether two names stand for one file: the same path once links are followed, or the same device and
// inode; "-" is standard output.
bool sameFile(const std::string& first, const std::string& second);

// Two exports that would write one file (or both standard output): the message naming them, else empty.
std::string sharedExportPath(const std::vector<std::pair<std::string, std::string>>& optionsAndPaths);

}  // namespace suite
