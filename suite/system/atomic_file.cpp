#include "suite/system/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <csignal>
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

// The temporary files alive, for a signal handler to remove: fixed slots, as a handler may not allocate.
struct TemporarySlot {
  volatile std::sig_atomic_t used = 0;
  std::array<char, PATH_MAX> path{};
};
std::array<TemporarySlot, 16> temporaries;

void removeTemporariesAndDie(int signal) {
  for (auto& slot : temporaries) {
    if (slot.used != 0) {
      ::unlink(slot.path.data());
    }
  }
  // The signal is held while its handler runs; on return it ends the runner as it would have.
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

// Once, before the first temporary file: the signals that end the runner remove the files first. An
// ignored signal stays ignored; inside an InterruptScope, the scope's own handler takes over.
void removeTemporariesOnSignals() {
  static const bool installed = [] {
    for (const int signal : interruptingSignals()) {
      struct sigaction previous {};
      sigaction(signal, nullptr, &previous);
      if (previous.sa_handler == SIG_DFL) {
        std::signal(signal, removeTemporariesAndDie);
      }
    }
    std::signal(SIGABRT, removeTemporariesAndDie);
    return true;
  }();
  static_cast<void>(installed);
}

void remember(const std::filesystem::path& temporary) {
  removeTemporariesOnSignals();
  const auto& text = temporary.native();
  for (auto& slot : temporaries) {
    if (slot.used == 0 && text.size() < slot.path.size()) {
      std::memcpy(slot.path.data(), text.c_str(), text.size() + 1);
      slot.used = 1;
      return;
    }
  }
}

void forget(const std::filesystem::path& temporary) {
  for (auto& slot : temporaries) {
    if (slot.used != 0 && temporary.native() == slot.path.data()) {
      slot.used = 0;
      return;
    }
  }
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

}  // namespace

AtomicFile::AtomicFile(std::string path, std::filesystem::path target, std::filesystem::path temporary)
    : path_(std::move(path)), target_(std::move(target)), temporary_(std::move(temporary)) {
  if (!temporary_.empty()) {
    remember(temporary_);
  }
}

AtomicFile::AtomicFile(AtomicFile&& other) noexcept
    : path_(std::move(other.path_)),
      target_(std::move(other.target_)),
      temporary_(std::exchange(other.temporary_, {})),
      standardOutput_(other.standardOutput_) {}

AtomicFile::~AtomicFile() {
  dropTemporary();
}

void AtomicFile::dropTemporary() {
  if (!temporary_.empty()) {
    ::unlink(temporary_.c_str());
    forget(temporary_);
    temporary_.clear();
  }
}

std::variant<AtomicFile, std::string> AtomicFile::create(const std::string& path) {
  const auto isStandardOutput = [&](AtomicFile file) {
    file.standardOutput_ = true;
    return file;
  };
  if (path == "-") {
    return isStandardOutput(AtomicFile(path, {}, {}));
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
      return isStandardOutput(AtomicFile(path, {}, {}));
    }
    // A device, a FIFO or an open file's descriptor is no name that a new file could take.
    if (!S_ISREG(status.st_mode) || throughDescriptor) {
      if (::access(path.c_str(), W_OK) != 0) {
        return "cannot write " + path + ": " + errnoText();
      }
      return AtomicFile(path, named, {});
    }
  }
  const auto folder = target.parent_path();
  // Hidden, and beside the file so that the rename stays within one file system; within the longest name
  // a folder takes, however long the file's own.
  constexpr std::string_view kSuffix = ".XXXXXX";
  std::string hidden = ".";
  hidden += target.filename().string();
  hidden.resize(std::min(hidden.size(), NAME_MAX - kSuffix.size()));
  hidden += kSuffix;
  std::string pattern = ((folder.empty() ? std::filesystem::path(".") : folder) / hidden).string();
  const int fd = mkstemp(pattern.data());
  if (fd < 0) {
    return "cannot write " + path + ": " + errnoText();
  }
  ::close(fd);
  return AtomicFile(path, target, pattern);
}

std::string AtomicFile::commit(std::string_view content, std::ostream& standardOutput) {
  if (toStandardOutput()) {
    standardOutput << content << std::flush;
    return standardOutput ? std::string() : "cannot write to standard output: " + errnoText();
  }
  const bool inPlace = temporary_.empty();
  const int fd = ::open((inPlace ? target_ : temporary_).c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) {
    const std::string cause = errnoText();
    dropTemporary();
    return "cannot write " + path_ + ": " + cause;
  }
  bool written = writeAll(fd, content) && (inPlace || (::fchmod(fd, newFileMode()) == 0 && ::fsync(fd) == 0));
  const std::string cause = written ? std::string() : errnoText();
  written = ::close(fd) == 0 && written;
  if (written && !inPlace && ::rename(temporary_.c_str(), target_.c_str()) != 0) {
    written = false;
  }
  if (!written) {
    const std::string reason = cause.empty() ? errnoText() : cause;
    // A full disk must not keep the space of this file from the next export.
    dropTemporary();
    return "cannot write " + path_ + ": " + reason;
  }
  forget(temporary_);
  temporary_.clear();
  return {};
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
