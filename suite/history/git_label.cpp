#include "suite/history/git_label.h"

#include <cstdlib>
#include <vector>

#include "suite/system/process.h"
#include "suite/system/program_lookup.h"

namespace suite {

namespace {

// Each line git writes, when it ran to a normal end within `timeout`; none otherwise.
std::optional<std::vector<std::string>> gitLines(const std::string& git, std::vector<std::string> arguments,
                                                 std::chrono::milliseconds timeout) {
  auto started = Process::start(git, arguments);
  if (!std::holds_alternative<Process>(started)) {
    return std::nullopt;
  }
  auto& process = std::get<Process>(started);
  process.closeInput();
  const auto deadline = Clock::now() + timeout;
  std::vector<std::string> lines;
  std::string line;
  while (true) {
    const auto status = process.readLine(line, deadline);
    if (status == Process::ReadStatus::Line) {
      lines.push_back(line);
    } else if (status == Process::ReadStatus::EndOfOutput) {
      break;
    } else {
      process.kill();
      return std::nullopt;
    }
  }
  const auto exit = process.wait(deadline);
  if (!exit) {
    process.kill();
    return std::nullopt;
  }
  if (!exit->exitedNormally()) {
    return std::nullopt;
  }
  return lines;
}

bool isCommit(const std::string& text) {
  return text.size() >= 40 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

}  // namespace

std::optional<std::string> gitLabel(std::chrono::milliseconds timeout) {
  const char* path = std::getenv("PATH");
  const auto git = findProgram("git", path == nullptr ? "/usr/bin:/bin" : path);
  if (!git) {
    return std::nullopt;
  }
  const auto head = gitLines(git->string(), {"rev-parse", "--verify", "HEAD"}, timeout);
  if (!head || head->size() != 1 || !isCommit(head->front())) {
    return std::nullopt;
  }
  // Without the optional locks, so that a bench never holds up a git command of its user. A tree whose
  // state git could not tell counts as changed: a clean label must be one.
  const auto changes = gitLines(git->string(), {"--no-optional-locks", "status", "--porcelain"}, timeout);
  return head->front() + (!changes || !changes->empty() ? "+dirty" : "");
}

}  // namespace suite
