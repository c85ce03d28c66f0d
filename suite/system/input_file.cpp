/*
 * Reads an input whole into a string, or returns an InputFault saying why it could not. A named
 * file is opened without blocking, checked through its descriptor and handed to readAll; standard
 * input goes to readAll directly, with no check of its kind. The byte limit is enforced there for
 * both.
 */
#include "suite/system/input_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace suite {

namespace {

constexpr std::size_t kChunk = 64 * 1024;

// A closed descriptor whatever way the reading ends.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Uses the largest unit that divides evenly: 1048576 gives "1 MiB", 65536 gives "64 KiB", and 1536
// stays "1536 bytes".
std::string sizeText(std::size_t bytes) {
  constexpr std::size_t kKiB = 1024;
  if (bytes >= kKiB * kKiB && bytes % (kKiB * kKiB) == 0) {
    return std::to_string(bytes / (kKiB * kKiB)) + " MiB";
  }
  if (bytes >= kKiB && bytes % kKiB == 0) {
    return std::to_string(bytes / kKiB) + " KiB";
  }
  return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

InputFault systemFault(const std::string& name, int error) {
  return {name, std::string("cannot be read: ") + std::strerror(error)};
}

// `fd` to its end, refused once it holds more than `limit` bytes: one byte past the limit tells, so a
// device without end (/dev/zero) costs no more than the limit.
std::variant<std::string, InputFault> readAll(int fd, const std::string& name, std::size_t limit) {
  std::string content;
  while (true) {
    const auto had = content.size();
    // With a limit of 100000 and full reads, the requests are 65536, 34464 and then 1 byte. That
    // last one meets the end, and the content is returned, or brings byte 100001, and the input is
    // refused.
    const auto room = had < limit ? std::min(kChunk, limit - had) : 1;
    content.resize(had + room);
    const auto got = ::read(fd, content.data() + had, room);
    if (got < 0) {
      // Drops the room just added, so that a retry appends where the last good read ended.
      content.resize(had);
      if (errno == EINTR) {
        continue;
      }
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        // A descriptor left non-blocking by whoever gave it: wait until it has something to read.
        pollfd wanted{fd, POLLIN, 0};
        if (::poll(&wanted, 1, -1) >= 0 || errno == EINTR) {
          continue;
        }
      }
      return systemFault(name, errno);
    }
    content.resize(had + static_cast<std::size_t>(got));
    if (got == 0) {
      return content;
    }
    if (content.size() > limit) {
      return InputFault{name, "is larger than " + sizeText(limit)};
    }
  }
}

}  // namespace

std::variant<std::string, InputFault> readInputFile(const std::filesystem::path& file, std::size_t limit) {
  const std::string name = file.string();
  const Descriptor fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0) {
    return systemFault(name, errno);
  }
  struct stat status {};
  // Asks the open descriptor, not the name, so that the file checked is the one read.
  if (::fstat(fd.get(), &status) != 0) {
    return systemFault(name, errno);
  }
  if (S_ISDIR(status.st_mode)) {
    return InputFault{name, "is a folder"};
  }
  if (!S_ISREG(status.st_mode)) {
    return InputFault{name, "is not a regular file"};
  }
  // Spares reading a file already too large; readAll still counts, as the file may grow after
  // this.
  if (static_cast<std::uintmax_t>(status.st_size) > limit) {
    return InputFault{name, "is larger than " + sizeText(limit)};
  }
  return readAll(fd.get(), name, limit);
}

std::variant<std::string, InputFault> readStandardInput(std::size_t limit) {
  return readAll(STDIN_FILENO, "standard input", limit);
}

}  // namespace suite
