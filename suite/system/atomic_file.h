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
// until then an existing file of that name stays as it was. A symbolic link is followed: the file at its
// end is replaced, and the link stays. A file dropped uncommitted, as on an error or an interrupt, leaves
// nothing behind; nor does one whose commit failed, nor a runner ended by a signal. The name "-" stands
// for standard output; a name that is not a regular file (a device, a FIFO, /dev/fd/N) is written in
// place, as standard output is.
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
  // "-", or a name for the runner's own standard output (/dev/stdout): the content goes to the stream.
  bool toStandardOutput() const { return standardOutput_; }

  // Writes `content` and gives the file its name (or writes it to `standardOutput`); on failure, the
  // cause, and the named file is left as it was.
  std::string commit(std::string_view content, std::ostream& standardOutput);

 private:
  AtomicFile(std::string path, std::filesystem::path target, std::filesystem::path temporary);

  void dropTemporary();

  std::string path_;
  std::filesystem::path target_;     // the file written: the end of the name's links
  std::filesystem::path temporary_;  // empty once committed, or for a file written in place
  bool standardOutput_ = false;
};

// Whether two names stand for one file: the same path once links are followed, or the same device and
// inode; "-" is standard output.
bool sameFile(const std::string& first, const std::string& second);

// Two exports that would write one file (or both standard output): the message naming them, else empty.
std::string sharedExportPath(const std::vector<std::pair<std::string, std::string>>& optionsAndPaths);

}  // namespace suite
