// A child process on pipes: its standard input, output and error are the runner's, nothing else is
// inherited. It starts with every signal at its default and none blocked, in a process group of its own,
// which is ended with it (and, once endWhatChildrenLeave is asked for, all it leaves behind). The runner
// talks to it line by line under a deadline and collects its exit and resource use.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <memory>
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
  // Gives the descriptor up unclosed, to be closed by its taker.
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_ = -1;
};

struct ExitInfo {
  int waitStatus = 0;  // as from wait4
  rusage usage{};
  // The peak resident memory of the child's tree, as last read from its processes' VmHWM; 0 when it was
  // never read. The usage's ru_maxrss is not the child's own: at exec the system folds in the peak of the
  // memory the child shared with the runner until then.
  long peakResidentKiB = 0;

  bool exitedNormally() const;  // exited with status 0
  // "exited with status 3", "killed by signal 11 (Segmentation fault)"; empty for a normal exit.
  std::string describe() const;
};

class Process {
 public:
  // ExitedHoldingOutput: the child has exited, but a process it left behind still holds its output open.
  enum class ReadStatus { Line, EndOfOutput, Timeout, Overlong, Interrupted, ExitedHoldingOutput };

  // Starts `program` (a path) with `arguments` after argv[0], on the processors `cpus` when there are
  // any, in the runner's environment with the "NAME=value" entries of `environment` set over it; on
  // failure, the cause (naming a script's missing interpreter).
  static std::variant<Process, std::string> start(const std::string& program,
                                                  std::span<const std::string> arguments = {},
                                                  std::span<const unsigned> cpus = {},
                                                  std::span<const std::string> environment = {});

  // From now on this process is the subreaper of what its children start: a process a child leaves
  // behind, in a group or session of its own too, becomes its child when its parent ends, and is ended and
  // reaped when the child is. The runner asks for it, since no process of a run may outlive it; a program
  // whose child is meant to leave a server running does not.
  static void endWhatChildrenLeave();

  Process(Process&& other) noexcept;
  Process& operator=(Process&&) = delete;
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;
  // A child still running is killed and reaped, so that none outlives its Process.
  ~Process();

  pid_t pid() const { return pid_; }

  // Writes all of `text` to the child's input; false when the child no longer reads it, the deadline
  // passes first or an interrupt arrives. It touches nothing the reading does, so a thread of its own may
  // write a long input while another reads the answers.
  bool write(std::string_view text, Clock::time_point deadline);
  void closeInput();

  // The next line of the child's output, without its line feed. Its error output is collected meanwhile.
  // Inside an InterruptScope, a SIGINT or SIGTERM ends the wait as Interrupted.
  ReadStatus readLine(std::string& line, Clock::time_point deadline);

  // Waits for the child's exit, draining its output; none when the deadline passes or an interrupt
  // arrives first.
  std::optional<ExitInfo> wait(Clock::time_point deadline);
  // Kills the child and its process group (SIGKILL) and reaps it.
  ExitInfo kill();

  // Reads the child's own peak resident memory now, while it runs, for the ExitInfo: after its exit the
  // system no longer tells it. That of its whole tree, the sum of its processes' peaks: a script that
  // starts the program without exec is only its parent.
  void notePeakResident();

  // The last part of what the child wrote to its error output.
  const std::string& errorOutput() const { return errors_; }

 private:
  Process(pid_t pid, FileDescriptor input, FileDescriptor output, FileDescriptor errors);

  // Reads what is ready on the output pipes, waiting at most until `deadline`, an interrupt or the
  // child's exit; true when output arrived or a pipe closed.
  bool pump(Clock::time_point deadline);
  // Once the child has exited (not yet reaped), ends what is left of its process group and reaps it.
  ExitInfo reap();
  // The child is reaped: what it left behind is ended.
  void forget();

  pid_t pid_ = -1;
  bool reaped_ = false;
  bool exited_ = false;  // seen through exitWatch_
  long peakResidentKiB_ = 0;
  FileDescriptor input_;
  FileDescriptor output_;
  FileDescriptor errorPipe_;
  FileDescriptor exitWatch_;  // a pidfd, readable once the child has exited
  std::unique_ptr<char[]> buffer_;
  std::string pending_;
  std::string errors_;
};

}  // namespace suite
