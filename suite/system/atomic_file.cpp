#include "suite/system/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <utility>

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

}  // namespace

AtomicFile::AtomicFile(std::string path, std::filesystem::path temporary)
    : path_(std::move(path)), temporary_(std::move(temporary)) {}

AtomicFile::AtomicFile(AtomicFile&& other) noexcept
    : path_(std::move(other.path_)), temporary_(std::exchange(other.temporary_, {})) {}

AtomicFile::~AtomicFile() {
  if (!temporary_.empty()) {
    ::unlink(temporary_.c_str());
  }
}

std::variant<AtomicFile, std::string> AtomicFile::create(const std::string& path) {
  if (path == "-") {
    return AtomicFile(path);
  }
  const std::filesystem::path target(path);
  if (target.filename().empty()) {
    return "cannot write " + path + ": it names a folder";
  }
  std::error_code error;
  if (std::filesystem::is_directory(target, error)) {
    return "cannot write " + path + ": it is a folder";
  }
  const auto folder = target.parent_path();
  // Hidden, and beside the named file so that the rename stays within one file system.
  std::string hidden = ".";
  hidden += target.filename().string();
  hidden += ".XXXXXX";
  std::string pattern = ((folder.empty() ? std::filesystem::path(".") : folder) / hidden).string();
  const int fd = mkstemp(pattern.data());
  if (fd < 0) {
    return "cannot write " + path + ": " + errnoText();
  }
  ::close(fd);
  return AtomicFile(path, pattern);
}

std::string AtomicFile::commit(std::string_view content, std::ostream& standardOutput) {
  if (toStandardOutput()) {
    standardOutput << content << std::flush;
    return standardOutput ? std::string() : "cannot write to standard output";
  }
  const int fd = ::open(temporary_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) {
    return "cannot write " + path_ + ": " + errnoText();
  }
  bool written = writeAll(fd, content) && ::fchmod(fd, newFileMode()) == 0 && ::fsync(fd) == 0;
  const std::string cause = written ? std::string() : errnoText();
  written = ::close(fd) == 0 && written;
  if (!written) {
    return "cannot write " + path_ + ": " + (cause.empty() ? errnoText() : cause);
  }
  if (::rename(temporary_.c_str(), path_.c_str()) != 0) {
    return "cannot write " + path_ + ": " + errnoText();
  }
  temporary_.clear();
  return {};
}

std::string sharedExportPath(const std::vector<std::pair<std::string, std::string>>& optionsAndPaths) {
  const auto key = [](const std::string& path) {
    if (path == "-") {
      return path;
    }
    std::error_code error;
    const auto canonical = std::filesystem::weakly_canonical(std::filesystem::absolute(path), error);
    return error ? path : canonical.string();
  };
  for (std::size_t i = 0; i < optionsAndPaths.size(); ++i) {
    for (std::size_t j = i + 1; j < optionsAndPaths.size(); ++j) {
      if (key(optionsAndPaths[i].second) == key(optionsAndPaths[j].second)) {
        const auto& [first, path] = optionsAndPaths[i];
        return first + " and " + optionsAndPaths[j].first + " both write " +
               (path == "-" ? std::string("to standard output") : path) + "; give each its own file";
      }
    }
  }
  return {};
}

}  // namespace suite
