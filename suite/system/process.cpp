#include "suite/system/process.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <new>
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
// On the heap: a runner started with a small stack must not run out of it here.
constexpr std::size_t kReadBuffer = 65536;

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

// Why `program` that exists cannot be started with ENOENT: a script's interpreter is missing.
std::string missingInterpreter(const std::string& program) {
  std::ifstream in(program, std::ios::binary);
  std::string first;
  if (!in || !std::getline(in, first) || !first.starts_with("#!")) {
    return {};
  }
  const auto begin = first.find_first_not_of(" \t", 2);
  if (begin == std::string::npos) {
    return {};
  }
  const auto interpreter = first.substr(begin, first.find_first_of(" \t\r", begin) - begin);
  return access(interpreter.c_str(), X_OK) == 0 ? std::string() : interpreter;
}

// The VmHWM of a running process, in KiB; 0 when it cannot be read (the process has exited).
long residentHighWaterKiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("VmHWM:")) {
      return std::strtol(line.c_str() + 6, nullptr, 10);
    }
  }
  return 0;
}

// The children of `pid`, those of each of its threads.
std::vector<pid_t> childrenOf(pid_t pid) {
  std::vector<pid_t> children;
  std::error_code error;
  const std::filesystem::directory_iterator end;
  for (std::filesystem::directory_iterator task("/proc/" + std::to_string(pid) + "/task", error);
       !error && task != end; task.increment(error)) {
    std::ifstream listed(task->path() / "children");
    for (pid_t child = 0; listed >> child;) {
      children.push_back(child);
    }
  }
  return children;
}

// A fork bomb's tree is not walked to its end.
constexpr std::size_t kMostDescendants = 4096;

// `pid` and every process below it.
std::vector<pid_t> processTree(pid_t pid) {
  std::vector<pid_t> tree{pid};
  for (std::size_t next = 0; next < tree.size() && tree.size() < kMostDescendants; ++next) {
    for (const pid_t child : childrenOf(tree[next])) {
      tree.push_back(child);
    }
  }
  return tree;
}

// The children the runner started as a Process and has not reaped: all its other children are left by
// them (it is their subreaper), and end when a run ends.
std::mutex liveMutex;
std::vector<pid_t> liveChildren;
// The process that became the subreaper: a fork of it is none, as the system does not pass that on.
pid_t subreaper = 0;
// The children this process had before it asked (a shell's background job before its exec): none of a run's.
std::vector<pid_t> childrenBefore;

// Each stray is ended and reaped; its own children are the runner's then, and strays in the next round.
// The runner signals only children of its own it has not reaped, so no process id can have been reused.
void endStrays() noexcept {
  constexpr int kMostRounds = 256;
  const std::lock_guard lock(liveMutex);
  if (subreaper != getpid()) {
    return;
  }
  try {
    for (int round = 0; round < kMostRounds; ++round) {
      std::vector<pid_t> strays;
      for (const pid_t child : childrenOf(getpid())) {
        if (std::ranges::find(liveChildren, child) == liveChildren.end() &&
            std::ranges::find(childrenBefore, child) == childrenBefore.end()) {
          strays.push_back(child);
        }
      }
      if (strays.empty()) {
        return;
      }
      for (const pid_t stray : strays) {
        ::kill(stray, SIGKILL);
      }
      for (const pid_t stray : strays) {
        while (waitpid(stray, nullptr, 0) < 0 && errno == EINTR) {
        }
      }
    }
  } catch (const std::bad_alloc&) {
    // Out of memory, the strays stay: a Process that is dropped must still not throw.
  }
}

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
  // What the runner ignores (SIGPIPE, or a SIGINT it was started with ignored) the child must not.
  sigset_t defaults;
  sigfillset(&defaults);
  posix_spawnattr_setsigdefault(&setup.attributes, &defaults);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&setup.attributes, &none);
  // A group of its own, so that a timeout or an interrupt ends the processes it starts too.
  posix_spawnattr_setpgroup(&setup.attributes, 0);
  posix_spawnattr_setflags(&setup.attributes,
                           POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);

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
  std::unique_lock live(liveMutex);
  const int error =
      posix_spawn(&pid, program.c_str(), &setup.actions, &setup.attributes, argv.data(), envp.data());
  if (error == 0) {
    liveChildren.push_back(pid);
  }
  live.unlock();
  if (error != 0) {
    if (error == ENOENT && access(program.c_str(), F_OK) == 0) {
      if (const auto interpreter = missingInterpreter(program); !interpreter.empty()) {
        return "cannot start " + program + ": its interpreter " + interpreter + " is missing";
      }
    }
    return "cannot start " + program + ": " + errnoText(error);
  }
  // The writes to the child wait for room under a deadline, not in the call.
  fcntl(input.get(), F_SETFL, fcntl(input.get(), F_GETFL) | O_NONBLOCK);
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

void Process::endWhatChildrenLeave() {
  const std::lock_guard lock(liveMutex);
  // What a child leaves behind, even in a session of its own, becomes this process's child when its
  // parent ends, rather than the system's: so it can be ended with the run.
  if (subreaper != getpid() && prctl(PR_SET_CHILD_SUBREAPER, 1) == 0) {
    subreaper = getpid();
    childrenBefore = childrenOf(subreaper);
  }
}

Process::Process(pid_t pid, FileDescriptor input, FileDescriptor output, FileDescriptor errors)
    : pid_(pid),
      input_(std::move(input)),
      output_(std::move(output)),
      errorPipe_(std::move(errors)),
      // Without one (an old kernel) the exit is seen only as the end of the output.
      exitWatch_(static_cast<int>(syscall(SYS_pidfd_open, pid, 0))),
      buffer_(std::make_unique<char[]>(kReadBuffer)) {}

Process::Process(Process&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      reaped_(std::exchange(other.reaped_, true)),
      exited_(other.exited_),
      peakResidentKiB_(other.peakResidentKiB_),
      input_(std::move(other.input_)),
      output_(std::move(other.output_)),
      errorPipe_(std::move(other.errorPipe_)),
      exitWatch_(std::move(other.exitWatch_)),
      buffer_(std::move(other.buffer_)),
      pending_(std::move(other.pending_)),
      errors_(std::move(other.errors_)) {}

Process::~Process() {
  if (pid_ > 0 && !reaped_) {
    kill();
  }
}

bool Process::write(std::string_view text, Clock::time_point deadline) {
  while (!text.empty()) {
    if (!input_.isOpen()) {
      return false;
    }
    const auto written = ::write(input_.get(), text.data(), text.size());
    if (written >= 0) {
      text.remove_prefix(static_cast<std::size_t>(written));
      continue;
    }
    if (errno == EINTR) {
      continue;
    }
    if (errno != EAGAIN || interruptSignal() != 0 || Clock::now() >= deadline) {
      return false;
    }
    // Only the input is watched, so that a reader in another thread keeps the output to itself.
    pollfd room{input_.get(), POLLOUT, 0};
    const auto timeout = remaining(deadline);
    ppoll(&room, 1, &timeout, waitMask());
  }
  return true;
}

void Process::closeInput() {
  input_.close();
}

bool Process::pump(Clock::time_point deadline) {
  pollfd fds[3];
  nfds_t count = 0;
  if (output_.isOpen()) {
    fds[count++] = {output_.get(), POLLIN, 0};
  }
  if (errorPipe_.isOpen()) {
    fds[count++] = {errorPipe_.get(), POLLIN, 0};
  }
  if (exitWatch_.isOpen() && !exited_) {
    fds[count++] = {exitWatch_.get(), POLLIN, 0};
  }
  // With no pipe left open this is a sleep that an interrupt ends.
  const auto timeout = remaining(deadline);
  const int ready = ppoll(count == 0 ? nullptr : fds, count, &timeout, waitMask());
  if (ready <= 0) {
    return false;
  }
  bool arrived = false;
  for (nfds_t i = 0; i < count; ++i) {
    const int fd = fds[i].fd;
    if (fds[i].revents == 0) {
      continue;
    }
    if (fd == exitWatch_.get()) {
      exited_ = true;
      continue;
    }
    const bool isOutput = fd == output_.get();
    const auto got = read(fd, buffer_.get(), kReadBuffer);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    arrived = true;
    if (got <= 0) {
      (isOutput ? output_ : errorPipe_).close();
      continue;
    }
    if (isOutput) {
      pending_.append(buffer_.get(), static_cast<std::size_t>(got));
    } else {
      errors_.append(buffer_.get(), static_cast<std::size_t>(got));
      if (errors_.size() > kMaxErrors) {
        errors_.erase(0, errors_.size() - kMaxErrors);
      }
    }
  }
  return arrived;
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
    if (exited_) {
      // What it wrote before its exit is in the pipe already; past that, nothing more can come.
      if (!pump(Clock::now())) {
        return ReadStatus::ExitedHoldingOutput;
      }
      continue;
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
    siginfo_t info{};
    // Seen without reaping, so that the group can still be named by the child's id.
    const int done = waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT);
    if (done == 0 && info.si_pid == pid_) {
      return reap();
    }
    if (done < 0 && errno != EINTR) {
      forget();
      return ExitInfo{};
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
  return reap();
}

ExitInfo Process::reap() {
  // The processes the child left behind (a script's sleep) go with it.
  ::killpg(pid_, SIGKILL);
  ExitInfo info;
  while (wait4(pid_, &info.waitStatus, 0, &info.usage) < 0 && errno == EINTR) {
  }
  forget();
  info.peakResidentKiB = peakResidentKiB_;
  return info;
}

void Process::forget() {
  reaped_ = true;
  {
    const std::lock_guard lock(liveMutex);
    std::erase(liveChildren, pid_);
  }
  // What it left in a session of its own, out of its group's reach.
  endStrays();
}

void Process::notePeakResident() {
  // The whole tree: a twin started by a script that does not exec it is the script's child.
  long tree = 0;
  for (const pid_t member : processTree(pid_)) {
    tree += residentHighWaterKiB(member);
  }
  peakResidentKiB_ = std::max(peakResidentKiB_, tree);
}

}  // namespace suite
