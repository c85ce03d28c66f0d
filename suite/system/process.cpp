#include "suite/system/process.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "suite/system/interrupt.h"

extern char** environ;

namespace suite {

namespace {

// A line longer than this is not a protocol line; reading it further would only fill memory.
constexpr std::size_t kMaxLine = std::size_t{16} << 20;
// Only the end of the error output is kept: it holds the cause of a crash.
constexpr std::size_t kMaxErrors = 8192;

std::string errnoText(int error) {
  return std::strerror(error);
}

timespec remaining(Clock::time_point deadline) {
  const auto left = std::clamp<Clock::duration>(deadline - Clock::now(), Clock::duration::zero(),
                                                std::chrono::seconds(1000));
  const auto seconds = std::chrono::floor<std::chrono::seconds>(left);
  return {static_cast<time_t>(seconds.count()),
          static_cast<long>(std::chrono::nanoseconds(left - seconds).count())};
}

// Owns the attributes of one spawn.
struct SpawnSetup {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
  }
  ~SpawnSetup() {
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
};

}  // namespace

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

FileDescriptor::~FileDescriptor() {
  close();
}

void FileDescriptor::close() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

bool ExitInfo::exitedNormally() const {
  return WIFEXITED(waitStatus) && WEXITSTATUS(waitStatus) == 0;
}

std::string ExitInfo::describe() const {
  if (WIFEXITED(waitStatus)) {
    const int status = WEXITSTATUS(waitStatus);
    return status == 0 ? std::string() : "exited with status " + std::to_string(status);
  }
  if (WIFSIGNALED(waitStatus)) {
    const int signal = WTERMSIG(waitStatus);
    return "killed by signal " + std::to_string(signal) + " (" + strsignal(signal) + ")";
  }
  return "ended with wait status " + std::to_string(waitStatus);
}

std::variant<Process, std::string> Process::start(const std::string& program,
                                                  std::span<const std::string> arguments,
                                                  std::span<const unsigned> cpus,
                                                  std::span<const std::string> environment) {
  // Writing to a child that has gone must fail with EPIPE, not end the runner.
  static const bool ignoringPipeSignal = [] {
    std::signal(SIGPIPE, SIG_IGN);
    return true;
  }();
  static_cast<void>(ignoringPipeSignal);
  // A parent may leave SIGCHLD ignored; the system would then reap the child itself, and its exit status
  // and resource use would be lost to wait4.
  std::signal(SIGCHLD, SIG_DFL);

  int inputPipe[2];
  int outputPipe[2];
  int errorPipe[2];
  if (pipe2(inputPipe, O_CLOEXEC) != 0) {
    return "cannot make a pipe: " + errnoText(errno);
  }
  FileDescriptor childInput(inputPipe[0]), input(inputPipe[1]);
  if (pipe2(outputPipe, O_CLOEXEC) != 0) {
    return "cannot make a pipe: " + errnoText(errno);
  }
  FileDescriptor output(outputPipe[0]), childOutput(outputPipe[1]);
  if (pipe2(errorPipe, O_CLOEXEC) != 0) {
    return "cannot make a pipe: " + errnoText(errno);
  }
  FileDescriptor errors(errorPipe[0]), childErrors(errorPipe[1]);

  SpawnSetup setup;
  posix_spawn_file_actions_adddup2(&setup.actions, childInput.get(), STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&setup.actions, childOutput.get(), STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&setup.actions, childErrors.get(), STDERR_FILENO);
  // Descriptors that others opened without close-on-exec must not leak into the child either.
  posix_spawn_file_actions_addclosefrom_np(&setup.actions, STDERR_FILENO + 1);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&setup.attributes, &defaults);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&setup.attributes, &none);
  posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& argument : arguments) {
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);

  std::vector<char*> envp;
  for (const auto& entry : environment) {
    envp.push_back(const_cast<char*>(entry.c_str()));
  }
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view inherited(*entry);
    const auto overridden = std::ranges::any_of(environment, [&](const std::string& own) {
      const auto equals = own.find('=');
      return equals != std::string::npos &&
             inherited.starts_with(std::string_view(own).substr(0, equals + 1));
    });
    if (!overridden) {
      envp.push_back(*entry);
    }
  }
  envp.push_back(nullptr);

  pid_t pid = -1;
  const int error =
      posix_spawn(&pid, program.c_str(), &setup.actions, &setup.attributes, argv.data(), envp.data());
  if (error != 0) {
    return "cannot start " + program + ": " + errnoText(error);
  }
  Process process(pid, std::move(input), std::move(output), std::move(errors));
  if (!cpus.empty()) {
    // Set before the child speaks its first line, so well before anything is timed.
    cpu_set_t set;
    CPU_ZERO(&set);
    for (const unsigned cpu : cpus) {
      CPU_SET(cpu, &set);
    }
    if (sched_setaffinity(pid, sizeof set, &set) != 0) {
      return "cannot pin " + program + " to its processors: " + errnoText(errno);
    }
  }
  return process;
}

Process::Process(pid_t pid, FileDescriptor input, FileDescriptor output, FileDescriptor errors)
    : pid_(pid), input_(std::move(input)), output_(std::move(output)), errorPipe_(std::move(errors)) {}

Process::Process(Process&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      reaped_(std::exchange(other.reaped_, true)),
      input_(std::move(other.input_)),
      output_(std::move(other.output_)),
      errorPipe_(std::move(other.errorPipe_)),
      pending_(std::move(other.pending_)),
      errors_(std::move(other.errors_)) {}

Process::~Process() {
  if (pid_ > 0 && !reaped_) {
    kill();
  }
}

bool Process::write(std::string_view text) {
  while (!text.empty()) {
    if (!input_.isOpen()) {
      return false;
    }
    const auto written = ::write(input_.get(), text.data(), text.size());
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

void Process::closeInput() {
  input_.close();
}

void Process::pump(Clock::time_point deadline) {
  pollfd fds[2];
  nfds_t count = 0;
  if (output_.isOpen()) {
    fds[count++] = {output_.get(), POLLIN, 0};
  }
  if (errorPipe_.isOpen()) {
    fds[count++] = {errorPipe_.get(), POLLIN, 0};
  }
  // With no pipe left open this is a sleep that an interrupt ends.
  const auto timeout = remaining(deadline);
  const int ready = ppoll(count == 0 ? nullptr : fds, count, &timeout, waitMask());
  if (ready <= 0) {
    return;
  }
  char buffer[65536];
  for (nfds_t i = 0; i < count; ++i) {
    if (fds[i].revents == 0) {
      continue;
    }
    const bool isOutput = fds[i].fd == output_.get();
    const auto got = read(fds[i].fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got <= 0) {
      (isOutput ? output_ : errorPipe_).close();
      continue;
    }
    if (isOutput) {
      pending_.append(buffer, static_cast<std::size_t>(got));
    } else {
      errors_.append(buffer, static_cast<std::size_t>(got));
      if (errors_.size() > kMaxErrors) {
        errors_.erase(0, errors_.size() - kMaxErrors);
      }
    }
  }
}

Process::ReadStatus Process::readLine(std::string& line, Clock::time_point deadline) {
  for (;;) {
    const auto end = pending_.find('\n');
    if (end != std::string::npos) {
      line.assign(pending_, 0, end);
      pending_.erase(0, end + 1);
      return ReadStatus::Line;
    }
    if (pending_.size() > kMaxLine) {
      return ReadStatus::Overlong;
    }
    if (!output_.isOpen()) {
      if (pending_.empty()) {
        return ReadStatus::EndOfOutput;
      }
      line = std::exchange(pending_, std::string());
      return ReadStatus::Line;
    }
    if (interruptSignal() != 0) {
      return ReadStatus::Interrupted;
    }
    if (Clock::now() >= deadline) {
      return ReadStatus::Timeout;
    }
    pump(deadline);
  }
}

std::optional<ExitInfo> Process::wait(Clock::time_point deadline) {
  constexpr auto kStep = std::chrono::milliseconds(5);
  for (;;) {
    ExitInfo info;
    const pid_t done = wait4(pid_, &info.waitStatus, WNOHANG, &info.usage);
    if (done == pid_) {
      reaped_ = true;
      return info;
    }
    if (done < 0 && errno != EINTR) {
      reaped_ = true;
      return info;
    }
    const auto now = Clock::now();
    if (now >= deadline || interruptSignal() != 0) {
      return std::nullopt;
    }
    // Output that nobody reads could block the child before it exits.
    pump(std::min(deadline, now + kStep));
    pending_.clear();
  }
}

ExitInfo Process::kill() {
  ::kill(pid_, SIGKILL);
  ExitInfo info;
  while (wait4(pid_, &info.waitStatus, 0, &info.usage) < 0 && errno == EINTR) {
  }
  reaped_ = true;
  return info;
}

}  // namespace suite
