#include "suite/system/atomic_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <ostream>
#include <streambuf>
#include <utility>

#include "suite/system/interrupt.h"
#include "suite/system/process.h"
#include "suite/util/number_text.h"

namespace suite {

namespace {

std::string errnoText() {
  return std::strerror(errno);
}

// The permissions a new file would get, as the umask leaves them.
mode_t newFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// Writes all of `bytes`; on a descriptor that does not wait (a FIFO's), waits for room as its reader makes
// it, until a second interrupt. The cause of a failure, else empty.
std::string writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const auto written = ::write(fd, bytes.data(), bytes.size());
    if (written >= 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
      continue;
    }
    if (errno == EINTR) {
      continue;
    }
    if (errno != EAGAIN) {
      return errnoText();
    }
    if (interruptCount() > 1) {
      return "interrupted while its reader took no more";
    }
    // Woken by room, or by an interrupt to look at.
    pollfd room{fd, POLLOUT, 0};
    ppoll(&room, 1, nullptr, waitMask());
  }
  return {};
}

// A descriptor's buffer, written out in blocks as the content is made, so that an export of any size
// needs no more memory than a block; the first failure stops the writing and is kept.
class DescriptorBuffer : public std::streambuf {
 public:
  explicit DescriptorBuffer(int fd) : fd_(fd), block_(kBlock) {
    setp(block_.data(), block_.data() + block_.size());
  }

  // The cause of the first failure, else empty.
  const std::string& cause() const { return cause_; }

 private:
  static constexpr std::size_t kBlock = std::size_t{1} << 16;

  int_type overflow(int_type c) override {
    if (!drain()) {
      return traits_type::eof();
    }
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }

  int sync() override { return drain() ? 0 : -1; }

  bool drain() {
    if (cause_.empty()) {
      cause_ = writeAll(fd_, std::string_view(pbase(), static_cast<std::size_t>(pptr() - pbase())));
    }
    setp(block_.data(), block_.data() + block_.size());
    return cause_.empty();
  }

  int fd_;
  std::vector<char> block_;
  std::string cause_;
};

// Writes what `content` makes to `fd`; the cause of a failure, else empty.
std::string writeContent(int fd, const AtomicFile::Content& content) {
  DescriptorBuffer buffer(fd);
  std::ostream stream(&buffer);
  content(stream);
  stream.flush();
  return buffer.cause();
}

struct Resolved {
  std::filesystem::path target;    // the end of the chain of links; need not exist
  bool throughDescriptor = false;  // a link of /proc or /dev/fd on the way: an open file's, not a name's
};

Resolved followLinks(std::filesystem::path path) {
  Resolved resolved;
  // As many hops as the system itself follows.
  for (int hop = 0; hop < 40; ++hop) {
    const auto& text = path.native();
    resolved.throughDescriptor =
        resolved.throughDescriptor || text.starts_with("/proc/") || text.starts_with("/dev/fd/");
    std::error_code error;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(path, error))) {
      break;
    }
    auto next = std::filesystem::read_symlink(path, error);
    if (error) {
      break;
    }
    path = next.is_absolute() ? next : path.parent_path() / next;
  }
  resolved.target = path;
  return resolved;
}

// The device and inode of `path` ("-": standard output); with `regularOnly`, none unless it is a regular
// file.
std::optional<std::pair<dev_t, ino_t>> identity(const std::string& path, bool regularOnly = false) {
  struct stat status {};
  const int result = path == "-" ? ::fstat(STDOUT_FILENO, &status) : ::stat(path.c_str(), &status);
  if (result != 0 || (regularOnly && !S_ISREG(status.st_mode))) {
    return std::nullopt;
  }
  return std::pair(status.st_dev, status.st_ino);
}

std::optional<std::pair<dev_t, ino_t>> standardInputIdentity() {
  struct stat status {};
  if (::fstat(STDIN_FILENO, &status) != 0 || !S_ISREG(status.st_mode)) {
    return std::nullopt;
  }
  return std::pair(status.st_dev, status.st_ino);
}

// Longer than a name of its folder's file system may be, or than a path may be.
bool nameTooLong(const std::filesystem::path& target, const std::filesystem::path& folder) {
  const long most = ::pathconf(folder.c_str(), _PC_NAME_MAX);
  const auto longest = static_cast<std::size_t>(most > 0 ? most : NAME_MAX);
  return target.filename().native().size() > longest || target.native().size() >= PATH_MAX;
}

// The owner and group of the file replaced, as far as the runner may give them to the new one: all of them
// as root or for its own file; of another's file (one its group may write), the group where it is in it.
void keepOwner(int fd, const struct stat& replaced) {
  if (::fchown(fd, replaced.st_uid, replaced.st_gid) == 0) {
    return;
  }
  const bool groupKept = ::fchown(fd, static_cast<uid_t>(-1), replaced.st_gid) == 0;
  static_cast<void>(groupKept);
}

// The folder a file of `target`'s name is made in.
std::filesystem::path folderOf(const std::filesystem::path& target) {
  const auto folder = target.parent_path();
  return folder.empty() ? std::filesystem::path(".") : folder;
}

// A hidden temporary file beside `target`, so that its renaming stays within one file system: made at once,
// open for writing, and removed when dropped unless it took the name, so that neither a failure nor an
// exception leaves it behind (nor keeps a full disk's space from the next export).
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::filesystem::path& target)
      : path_(hiddenName(target)), fd_(::mkostemp(path_.data(), O_CLOEXEC)), present_(fd_ >= 0) {}
  ~TemporaryFile() {
    closeFile();
    if (present_) {
      ::unlink(path_.c_str());
    }
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  bool made() const { return present_; }

  // Writes what `content` makes to the disk with the permissions a new file gets, or those of the file it
  // replaces, and closes the file; the cause of a failure, else empty.
  std::string write(const AtomicFile::Content& content, const struct stat* replaced) {
    auto cause = writeContent(fd_, content);
    if (cause.empty() && replaced != nullptr) {
      // Before the mode: a change of owner clears the set-user-ID bits.
      keepOwner(fd_, *replaced);
    }
    const mode_t mode = replaced != nullptr ? replaced->st_mode & 07777 : newFileMode();
    if (cause.empty() && (::fchmod(fd_, mode) != 0 || ::fsync(fd_) != 0)) {
      cause = errnoText();
    }
    if (!closeFile() && cause.empty()) {
      cause = errnoText();
    }
    return cause;
  }

  // Gives the file the name `target`; the cause of a failure, else empty.
  std::string rename(const std::filesystem::path& target) {
    if (::rename(path_.c_str(), target.c_str()) != 0) {
      return errnoText();
    }
    present_ = false;
    return {};
  }

 private:
  // Within the longest name a folder takes, however long the file's own.
  static std::string hiddenName(const std::filesystem::path& target) {
    constexpr std::string_view kSuffix = ".XXXXXX";
    std::string hidden = ".";
    hidden += target.filename().string();
    hidden.resize(std::min(hidden.size(), NAME_MAX - kSuffix.size()));
    hidden += kSuffix;
    return (folderOf(target) / hidden).string();
  }

  bool closeFile() {
    const int fd = std::exchange(fd_, -1);
    return fd < 0 || ::close(fd) == 0;
  }

  std::string path_;
  int fd_;
  bool present_;
};

}  // namespace

AtomicFile::AtomicFile(std::string path, std::filesystem::path target, Way way,
                       std::chrono::milliseconds readerWait)
    : path_(std::move(path)), target_(std::move(target)), way_(way), readerWait_(readerWait) {}

std::variant<AtomicFile, std::string> AtomicFile::create(const std::string& path,
                                                         std::chrono::milliseconds readerWait) {
  if (path == "-") {
    return AtomicFile(path, {}, Way::StandardOutput, readerWait);
  }
  const auto cannot = [&](const std::string& cause) { return "cannot write " + path + ": " + cause; };
  const std::filesystem::path named(path);
  if (named.filename().empty()) {
    return cannot("it names a folder");
  }
  const auto [target, throughDescriptor] = followLinks(named);
  struct stat status {};
  if (::stat(path.c_str(), &status) == 0) {
    if (S_ISDIR(status.st_mode)) {
      return cannot("it is a folder");
    }
    if (identity("-") == std::pair(status.st_dev, status.st_ino)) {
      return AtomicFile(path, {}, Way::StandardOutput, readerWait);
    }
    // A device, a FIFO or an open file's descriptor is no name that a new file could take.
    if (!S_ISREG(status.st_mode) || throughDescriptor) {
      if (::access(path.c_str(), W_OK) != 0) {
        return cannot(errnoText());
      }
      return AtomicFile(path, named, Way::InPlace, readerWait);
    }
    // A file its permissions keep from the user is not replaced behind them, though its folder would let
    // a new one take its name.
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
      return cannot(errnoText());
    }
  }
  // The commit makes its temporary file in the folder: a folder, there, that new files may be made in.
  const auto folder = folderOf(target);
  if (::faccessat(AT_FDCWD, (folder / ".").c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
    return cannot(errnoText());
  }
  if (nameTooLong(target, folder)) {
    return cannot(std::strerror(ENAMETOOLONG));
  }
  return AtomicFile(path, target, Way::Renamed, readerWait);
}

std::string AtomicFile::writeInPlace(const Content& content) const {
  // Opened without waiting: a FIFO that no reader has opened would hold the runner in open, deaf to every
  // interrupt. It is tried again until one does.
  constexpr timespec kRetry{0, 20'000'000};
  const auto deadline = std::chrono::steady_clock::now() + readerWait_;
  FileDescriptor file;
  while (!file.isOpen()) {
    file = FileDescriptor(::open(target_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NONBLOCK));
    if (file.isOpen() || errno == EINTR) {
      continue;
    }
    if (errno != ENXIO) {
      return errnoText();
    }
    if (interruptCount() > 1) {
      return "interrupted while it waited for a reader";
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      return "no reader opened it within " + shortNumber(static_cast<double>(readerWait_.count()) / 1000) +
             " s";
    }
    ppoll(nullptr, 0, &kRetry, waitMask());
  }
  const auto cause = writeContent(file.get(), content);
  // Closed here, as a file on a network file system tells of a failed write only then.
  const bool closed = ::close(file.release()) == 0;
  return !cause.empty() || closed ? cause : errnoText();
}

std::string AtomicFile::commit(const Content& content, std::ostream& standardOutput) const {
  if (way_ == Way::StandardOutput) {
    content(standardOutput);
    standardOutput.flush();
    return standardOutput ? std::string() : "cannot write to standard output: " + errnoText();
  }
  std::string cause;
  if (way_ == Way::InPlace) {
    cause = writeInPlace(content);
  } else {
    // From the temporary file's making to its renaming or removal, no signal may end the runner.
    const HeldSignals held;
    TemporaryFile temporary(target_);
    struct stat replaced {};
    const bool replacing = ::stat(target_.c_str(), &replaced) == 0 && S_ISREG(replaced.st_mode);
    cause = temporary.made() ? temporary.write(content, replacing ? &replaced : nullptr) : errnoText();
    if (cause.empty()) {
      cause = temporary.rename(target_);
    }
  }
  return cause.empty() ? cause : "cannot write " + path_ + ": " + cause;
}

std::string AtomicFile::commit(std::string_view content, std::ostream& standardOutput) const {
  return commit([&](std::ostream& out) { out << content; }, standardOutput);
}

bool sameFile(const std::string& first, const std::string& second) {
  if (first == "-" || second == "-") {
    if (first == second) {
      return true;
    }
  } else {
    // The end of the name's links, even where no file is there yet to follow them to.
    const auto key = [](const std::string& path) {
      std::error_code error;
      const auto target = followLinks(path).target;
      const auto canonical = std::filesystem::weakly_canonical(std::filesystem::absolute(target), error);
      return error ? target : canonical;
    };
    if (key(first) == key(second)) {
      return true;
    }
  }
  const auto one = identity(first);
  return one && one == identity(second);
}

bool replacesInput(const std::string& input, const std::string& output) {
  if (input != "-" && output != "-") {
    return sameFile(input, output);
  }
  // Standard input and output are two streams, one file only when both are the same regular file.
  const auto read = input == "-" ? standardInputIdentity() : identity(input, true);
  return read && read == identity(output, true);
}

std::string sharedExportPath(const std::vector<std::pair<std::string, std::string>>& optionsAndPaths) {
  for (std::size_t i = 0; i < optionsAndPaths.size(); ++i) {
    for (std::size_t j = i + 1; j < optionsAndPaths.size(); ++j) {
      if (sameFile(optionsAndPaths[i].second, optionsAndPaths[j].second)) {
        const auto& [first, path] = optionsAndPaths[i];
        return first + " and " + optionsAndPaths[j].first + " both write " +
               (path == "-" ? std::string("to standard output") : path) + "; give each its own file";
      }
    }
  }
  return {};
}

}  // namespace suite
