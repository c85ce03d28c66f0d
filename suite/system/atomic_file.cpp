#include "suite/system/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <ostream>
#include <utility>

#include "suite/system/interrupt.h"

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

bool writeAll(int fd, std::string_view content) {
  while (!content.empty()) {
    const auto written = ::write(fd, content.data(), content.size());
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    content.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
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

std::optional<std::pair<dev_t, ino_t>> identity(const std::string& path) {
  struct stat status {};
  const int result = path == "-" ? ::fstat(STDOUT_FILENO, &status) : ::stat(path.c_str(), &status);
  if (result != 0) {
    return std::nullopt;
  }
  return std::pair(status.st_dev, status.st_ino);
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

  // Writes `content` with the permissions a new file gets, to the disk, and closes the file; the cause of a
  // failure, else empty.
  std::string write(std::string_view content) {
    const bool written = writeAll(fd_, content) && ::fchmod(fd_, newFileMode()) == 0 && ::fsync(fd_) == 0;
    std::string cause = written ? std::string() : errnoText();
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

AtomicFile::AtomicFile(std::string path, std::filesystem::path target, Way way)
    : path_(std::move(path)), target_(std::move(target)), way_(way) {}

std::variant<AtomicFile, std::string> AtomicFile::create(const std::string& path) {
  if (path == "-") {
    return AtomicFile(path, {}, Way::StandardOutput);
  }
  const std::filesystem::path named(path);
  if (named.filename().empty()) {
    return "cannot write " + path + ": it names a folder";
  }
  const auto [target, throughDescriptor] = followLinks(named);
  struct stat status {};
  if (::stat(path.c_str(), &status) == 0) {
    if (S_ISDIR(status.st_mode)) {
      return "cannot write " + path + ": it is a folder";
    }
    if (identity("-") == std::pair(status.st_dev, status.st_ino)) {
      return AtomicFile(path, {}, Way::StandardOutput);
    }
    // A device, a FIFO or an open file's descriptor is no name that a new file could take.
    if (!S_ISREG(status.st_mode) || throughDescriptor) {
      if (::access(path.c_str(), W_OK) != 0) {
        return "cannot write " + path + ": " + errnoText();
      }
      return AtomicFile(path, named, Way::InPlace);
    }
  }
  // The commit makes its temporary file in the folder: a folder, there, that new files may be made in.
  if (::faccessat(AT_FDCWD, (folderOf(target) / ".").c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
    return "cannot write " + path + ": " + errnoText();
  }
  return AtomicFile(path, target, Way::Renamed);
}

std::string AtomicFile::commit(std::string_view content, std::ostream& standardOutput) const {
  if (way_ == Way::StandardOutput) {
    standardOutput << content << std::flush;
    return standardOutput ? std::string() : "cannot write to standard output: " + errnoText();
  }
  std::string cause;
  if (way_ == Way::InPlace) {
    const int fd = ::open(target_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) {
      return "cannot write " + path_ + ": " + errnoText();
    }
    cause = writeAll(fd, content) ? std::string() : errnoText();
    if (::close(fd) != 0 && cause.empty()) {
      cause = errnoText();
    }
  } else {
    // From the temporary file's making to its renaming or removal, no signal may end the runner.
    const HeldSignals held;
    TemporaryFile temporary(target_);
    cause = temporary.made() ? temporary.write(content) : errnoText();
    if (cause.empty()) {
      cause = temporary.rename(target_);
    }
  }
  return cause.empty() ? cause : "cannot write " + path_ + ": " + cause;
}

bool sameFile(const std::string& first, const std::string& second) {
  if (first == "-" || second == "-") {
    if (first == second) {
      return true;
    }
  } else {
    const auto key = [](const std::string& path) {
      std::error_code error;
      const auto canonical = std::filesystem::weakly_canonical(std::filesystem::absolute(path), error);
      return error ? std::filesystem::path(path) : canonical;
    };
    if (key(first) == key(second)) {
      return true;
    }
  }
  const auto one = identity(first);
  return one && one == identity(second);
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
