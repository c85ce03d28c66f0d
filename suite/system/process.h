// A child process on pipes: its standard input, output and error are the runner's, nothing else is
// inherited. The runner talks to it line by line under a deadline and collects its exit and resource use.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace suite {

using Clock = std::chrono::steady_clock;

// A file descriptor owned alone; closed when dropped.
class FileDescriptor {
 public:
  FileDescriptor() = default;
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept;
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor();

  int get() const { return fd_; }
  bool isOpen() const { return fd_ >= 0; }
  void close();

 private:
  int fd_ = -1;
};

struct ExitInfo {
  int waitStatus = 0;  // as from wait4
  rusage usage{};

  bool exitedNormally() const;  // exited with status 0
  // "exited with status 3", "killed by signal 11 (Segmentation fault)"; empty for a normal exit.
  std::string describe() const;
};

class Process {
 public:
  enum class ReadStatus { Line, EndOfOutput, Timeout, Overlong, Interrupted };

  // Starts `program` (a path) with `arguments` after argv[0], on the processors `cpus` when there are
  // any, in the runner's environment with the "NAME=value" entries of `environment` set over it; on
  // failure, the cause.
  static std::variant<Process, std::string> start(const std::string& program,
                                                  std::span<const std::string> arguments = {},
                                                  std::span<const unsigned> cpus = {},
                                                  std::span<const std::string> environment = {});

  Process(Process&& other) noexcept;
  Process& operator=(Process&&) = delete;
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;
  // A child still running is killed and reaped, so that none outlives its Process.
  ~Process();

  pid_t pid() const { return pid_; }

  // Writes all of `text` to the child's input; false when the child no longer reads it.
  bool write(std::string_view text);
  void closeInput();

  // The next line of the child's output, without its line feed. Its error output is collected meanwhile.
  // Inside an InterruptScope, a SIGINT or SIGTERM ends the wait as Interrupted.
  ReadStatus readLine(std::string& line, Clock::time_point deadline);

  // Waits for the child's exit, draining its output; none when the deadline passes or an interrupt
  // arrives first.
  std::optional<ExitInfo> wait(Clock::time_point deadline);
  // Kills the child (SIGKILL) and reaps it.
  ExitInfo kill();

  // The last part of what the child wrote to its error output.
  const std::string& errorOutput() const { return errors_; }

 private:
  Process(pid_t pid, FileDescriptor input, FileDescriptor output, FileDescriptor errors);

  // Reads what is ready on the output pipes, waiting at most until `deadline` or an interrupt.
  void pump(Clock::time_point deadline);

  pid_t pid_ = -1;
  bool reaped_ = false;
  FileDescriptor input_;
  FileDescriptor output_;
  FileDescriptor errorPipe_;
  std::string pending_;
  std::string errors_;
};

}  // namespace suite
