// A file that is written whole or not at all.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace suite {

// The content goes to a temporary file in the named file's folder, made at the commit, which takes the name
// once written whole; until then an existing file of that name stays as it was, and the new one gets its
// permissions (and its owner and group, where the runner may give them). A symbolic link is followed: the
// file at its end is replaced, and the link stays. A commit that fails leaves nothing behind, and one holds
// the signals that end a run until it is done, so that none leaves a temporary file either. The name "-"
// stands for standard output; a name that is not a regular file (a device, a FIFO, /dev/fd/N) is written in
// place, as standard output is, opened without waiting: a FIFO is waited for until a reader opens it, at
// most `readerWait`, and a second interrupt (see interruptCount) ends that wait and a write that cannot go
// on.
class AtomicFile {
 public:
  static constexpr std::chrono::milliseconds kReaderWait{10000};

  // Checks now that the path can be written (its folder is there and may be written in, an existing file
  // may be written, its name is not too long), so that one that cannot is told before the bench; makes
  // nothing yet.
  static std::variant<AtomicFile, std::string> create(const std::string& path,
                                                      std::chrono::milliseconds readerWait = kReaderWait);

  const std::string& path() const { return path_; }
  // "-", or a name for the runner's own standard output (/dev/stdout): the content goes to the stream.
  bool toStandardOutput() const { return way_ == Way::StandardOutput; }

  // What makes the content, writing it to the stream it is given as it goes, so that content of any size
  // is never held whole.
  using Content = std::function<void(std::ostream&)>;

  // Writes what `content` makes and gives the file its name (or writes it to `standardOutput`); on
  // failure, the cause, and the named file is left as it was (one written in place may be cut short). An
  // exception from `content` leaves the file as it was too, and goes on.
  std::string commit(const Content& content, std::ostream& standardOutput) const;
  std::string commit(std::string_view content, std::ostream& standardOutput) const;

 private:
  // How the content reaches the file.
  enum class Way { Renamed, InPlace, StandardOutput };

  AtomicFile(std::string path, std::filesystem::path target, Way way, std::chrono::milliseconds readerWait);

  // Writes in place: a device, a FIFO, an open file's descriptor; the cause of a failure, else empty.
  std::string writeInPlace(const Content& content) const;

  std::string path_;
  std::filesystem::path target_;  // the file written: the end of the name's links
  Way way_;
  std::chrono::milliseconds readerWait_;
};

// Whether two names stand for one file: the same path once links are followed (a link to a file that is
// not there yet included), or the same device and inode; "-" is standard output.
bool sameFile(const std::string& first, const std::string& second);

// Whether writing `output` would replace what the command reads from `input`: sameFile, where "-" as the
// input is standard input, one stream, and standard output another (the same regular file as both is one).
bool replacesInput(const std::string& input, const std::string& output);

// Two exports that would write one file (or both standard output): the message naming them, else empty.
std::string sharedExportPath(const std::vector<std::pair<std::string, std::string>>& optionsAndPaths);

}  // namespace suite
