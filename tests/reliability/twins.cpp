/*
 * Pairs each known edition with the texts a test expects in its listings, finds its program in the
 * build folder and runs it as a child process on pipes. A caller constructs a RunningTwin, checks
 * Started(), sends text, closes the input, reads JSON lines and last asks how the process ended.
 * The members that talk to the process dereference it unchecked, so they need Started() to be
 * true.
 */
#include "twins.h"

#include <cstdlib>
#include <variant>

namespace reliability {
namespace {

struct Expectation {
  std::string_view name;
  std::string_view rootLine;
  std::string_view listSuffix;
  std::string_view outOfMemoryText;
};

// One entry per edition.
constexpr Expectation kExpectations[] = {
    {"ostra-oop", "C: (LIST)", " (LIST)", "Out of memory."},
    {"ostra-plain", "C: ###", " ###", "Out of memory."},
    {"merrow-oop", "C: (LIST)", " (LIST)", "Out of memory."},
    {"merrow-plain", "C: ###", " ###", "Out of memory."},
    {"kestle-oop", "C: (LIST)", " (LIST)", "Out of memory."},
};

}  // namespace

std::vector<TwinUnderTest> Twins() {
  std::vector<TwinUnderTest> twins;
  for (const suite::Edition& edition : suite::editions()) {
    // An edition without an entry in the table stays in the result with empty texts, so a test
    // that walks the list still meets it.
    TwinUnderTest twin{edition, {}, {}, {}};
    for (const Expectation& expected : kExpectations) {
      if (expected.name == edition.name) {
        twin = {edition, expected.rootLine, expected.listSuffix, expected.outOfMemoryText};
      }
    }
    twins.push_back(twin);
  }
  return twins;
}

std::filesystem::path TwinPath(const suite::Edition& edition) {
  const char* dir = std::getenv("VANTREL_BUILD_DIR");
  if (dir == nullptr) {
    return {};
  }
  return std::filesystem::path(dir) / "libexec/vantrel" / edition.name;
}

// The timeout covers the whole conversation, not each call: of 120 seconds, a read begun at second
// 100 has 20 left.
RunningTwin::RunningTwin(const std::filesystem::path& program, std::optional<long> limitKiB,
                         std::chrono::seconds timeout)
    : deadline_(suite::Clock::now() + timeout) {
  std::variant<suite::Process, std::string> started = [&] {
    if (!limitKiB) {
      return suite::Process::start(program.string());
    }
    // The shell takes the limit and then becomes the twin.
    const std::string arguments[] = {"-c", "ulimit -v " + std::to_string(*limitKiB) + " && exec \"$0\"",
                                     program.string()};
    // The path goes in as $0, so the shell does not parse it and blanks or quotes in it do no
    // harm. Thanks to exec the pipes and the exit status are the twin's own, and && keeps it from
    // running when the limit could not be set.
    return suite::Process::start("/bin/sh", arguments);
  }();
  if (auto* cause = std::get_if<std::string>(&started)) {
    startFailure_ = *cause;
  } else {
    process_.emplace(std::move(std::get<suite::Process>(started)));
  }
}

bool RunningTwin::Send(std::string_view text) {
  return process_->write(text, deadline_);
}

void RunningTwin::EndInput() {
  process_->closeInput();
}

std::optional<nlohmann::json> RunningTwin::Next() {
  std::string line;
  switch (process_->readLine(line, deadline_)) {
    case suite::Process::ReadStatus::Line:
      break;
    case suite::Process::ReadStatus::EndOfOutput:
      failure_ = "end of output";
      return std::nullopt;
    case suite::Process::ReadStatus::Timeout:
      failure_ = "timed out";
      return std::nullopt;
    case suite::Process::ReadStatus::Overlong:
      failure_ = "an overlong line";
      return std::nullopt;
    case suite::Process::ReadStatus::Interrupted:
      failure_ = "interrupted";
      return std::nullopt;
    case suite::Process::ReadStatus::ExitedHoldingOutput:
      failure_ = "exited, output still held open by its children";
      return std::nullopt;
  }
  // With exceptions off, malformed text comes back as a discarded value. Valid JSON that is not an
  // object, such as 42, is refused as well.
  nlohmann::json parsed = nlohmann::json::parse(line, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) {
    failure_ = "not a protocol line: " + line.substr(0, 200);
    return std::nullopt;
  }
  return parsed;
}

// Ends at the first failure of Next(), whatever its cause. The list is complete only if Failure()
// then says "end of output".
std::vector<nlohmann::json> RunningTwin::Rest() {
  std::vector<nlohmann::json> lines;
  while (std::optional<nlohmann::json> line = Next()) {
    lines.push_back(std::move(*line));
  }
  return lines;
}

std::string RunningTwin::Ended() {
  const std::optional<suite::ExitInfo> exit = process_->wait(deadline_);
  if (!exit) {
    process_->kill();
    return "did not end in time";
  }
  return exit->exitedNormally() ? std::string() : exit->describe();
}

}  // namespace reliability
