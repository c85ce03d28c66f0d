#include "suite/run/protocol_client.h"

#include <sys/time.h>
#include <sys/wait.h>

#include <cstdio>
#include <optional>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "suite/system/interrupt.h"
#include "suite/system/process.h"
#include "suite/util/json_text.h"
#include "suite/util/latin1.h"
#include "suite/util/line_text.h"

namespace suite {

namespace {

using nlohmann::json;

// The protocol's lines nest three levels at most; the rest is room for what a twin adds.
constexpr int kDeepestNesting = 16;

// %g drops needless zeros: 1500 ms reads "1.5" and 300000 ms reads "300".
std::string seconds(std::chrono::milliseconds duration) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(duration.count()) / 1000);
  return text;
}

// Thrown from any depth of the conversation and caught in press, which still has to end the
// process before it can report the cause.
struct Failure {
  std::string cause;
};

// A text field of a twin's line, fit to quote; empty when it is missing or not a text.
std::string textField(const json& message, const char* key) {
  const auto it = message.find(key);
  return it != message.end() && it->is_string() ? excerpt(it->get_ref<const std::string&>()) : std::string();
}

// The conversation with one twin; each step throws Failure with its cause.
class Conversation {
 public:
  Conversation(Process& process, Clock::time_point deadline, std::chrono::milliseconds timeout)
      : process_(process), deadline_(deadline), timeout_(timeout) {}

  json next(std::string_view awaiting) {
    auto message = nextUnlessEnded(awaiting);
    if (!message) {
      throw Failure{ended_};
    }
    return std::move(*message);
  }

  // The next line, or none when the output ended or the time ran out, which next() fails with.
  std::optional<json> nextUnlessEnded(std::string_view awaiting) {
    std::string line;
    switch (process_.readLine(line, deadline_)) {
      case Process::ReadStatus::Line:
        break;
      case Process::ReadStatus::EndOfOutput:
        ended_ = "output ended while awaiting " + std::string(awaiting);
        return std::nullopt;
      case Process::ReadStatus::Timeout:
        ended_ = "timed out after " + seconds(timeout_) + " s while awaiting " + std::string(awaiting);
        return std::nullopt;
      case Process::ReadStatus::Overlong:
        throw Failure{"printed an overlong line while awaiting " + std::string(awaiting)};
      case Process::ReadStatus::Interrupted:
        throw Failure{"interrupted while awaiting " + std::string(awaiting)};
      case Process::ReadStatus::ExitedHoldingOutput:
        throw Failure{"exited, output still held open by its children, while awaiting " +
                      std::string(awaiting)};
    }
    // A twin escapes every NUL it writes, so a line that holds one is no JSON.
    auto parsed = parseJson(line, kDeepestNesting);
    auto* message = std::get_if<json>(&parsed);
    if (message == nullptr || !message->is_object()) {
      throw Failure{"printed what is not a protocol line: " + excerpt(line)};
    }
    if (message->contains("ok") && (*message)["ok"] == false) {
      const auto error = textField(*message, "error");
      throw Failure{"refused \"" + textField(*message, "command") +
                    "\": " + (error.empty() ? std::string("no cause given") : error)};
    }
    return std::move(*message);
  }

  void send(const std::string& command) {
    if (!process_.write(command + "\n", deadline_)) {
      // A failed write does not tell its reason, so the interrupt and the clock are asked in turn;
      // if neither explains it, the twin is taken to have stopped reading.
      if (interruptSignal() != 0) {
        throw Failure{"interrupted while sending \"" + command + "\""};
      }
      if (Clock::now() >= deadline_) {
        throw Failure{"timed out after " + seconds(timeout_) + " s while sending \"" + command + "\""};
      }
      throw Failure{"stopped reading its input before \"" + command + "\""};
    }
  }

 private:
  Process& process_;
  Clock::time_point deadline_;
  std::chrono::milliseconds timeout_;
  std::string ended_;
};

bool isEvent(const json& message, std::string_view name) {
  // contains has to come first: operator[] on a const json requires that the key exists.
  return message.contains("event") && message["event"] == name;
}

bool isReply(const json& message, std::string_view name) {
  return message.contains("reply") && message["reply"] == name && message.contains("ok") &&
         message["ok"] == true;
}

// Unlike textField's excerpts for causes, this is content for the result, so it is not shortened,
// and a missing field ends the conversation.
std::string stringField(const json& message, const char* key) {
  const auto it = message.find(key);
  if (it == message.end() || !it->is_string()) {
    throw Failure{std::string("a message without the text \"") + key + "\": " + excerpt(message.dump())};
  }
  return latin1Bytes(it->get_ref<const std::string&>());
}

// A message box after the press is work of the program's that went wrong (or a report out of place): the
// run fails with it, `when` telling at what point the box came.
void refuseMessageBox(const json& message, std::string_view when) {
  if (isEvent(message, "message")) {
    const bool error = textField(message, "kind") == "error";
    throw Failure{std::string(error ? "showed an error box " : "showed a message box ") + std::string(when) +
                  ": " + textField(message, "text")};
  }
}

std::chrono::microseconds micros(const timeval& time) {
  return std::chrono::seconds(time.tv_sec) + std::chrono::microseconds(time.tv_usec);
}

PressResult converse(Process& process, const PressRequest& request, Clock::time_point deadline) {
  Conversation talk(process, deadline, request.timeout);
  PressResult result;
  if (!isEvent(talk.next("the ready event"), "ready")) {
    throw Failure{"did not begin with the ready event"};
  }
  const auto pressed = Clock::now();
  talk.send("press " + std::string(request.button));
  for (;;) {
    const json message = talk.next("the end of the press");
    if (isEvent(message, "message")) {
      if (result.messages.empty()) {
        result.wallTime = Clock::now() - pressed;
      }
      result.messages.push_back(
          {stringField(message, "kind"), stringField(message, "title"), stringField(message, "text")});
      talk.send("dismiss");
    } else if (isEvent(message, "trace")) {
      auto trace = readClockTrace(message);
      if (const auto* cause = std::get_if<std::string>(&trace)) {
        throw Failure{"wrote a trace that cannot be read: " + *cause};
      }
      result.traces.push_back(std::move(std::get<ClockTrace>(trace)));
    } else if (isReply(message, "press")) {
      break;
    }
  }
  if (result.messages.empty()) {
    result.wallTime = Clock::now() - pressed;
  }
  const std::string read = "read " + std::string(request.listBox);
  talk.send(read);
  for (;;) {
    const json message = talk.next("the list box's lines");
    refuseMessageBox(message, "while answering \"" + read + "\"");
    if (!isReply(message, "read")) {
      continue;
    }
    const auto lines = message.find("lines");
    if (lines == message.end() || !lines->is_array()) {
      throw Failure{"a read reply without lines: " + excerpt(message.dump())};
    }
    for (const auto& line : *lines) {
      if (!line.is_string()) {
        throw Failure{"a list box line that is not a text: " + excerpt(line.dump())};
      }
      result.lines.push_back(latin1Bytes(line.get_ref<const std::string&>()));
    }
    break;
  }
  // Its peak now, while it runs: once it has exited, only a figure that holds the runner's memory is left.
  process.notePeakResident();
  talk.send("close");
  process.closeInput();
  // Up to the reply; a twin that ends without one, or never ends, is told of by how it ends.
  while (const auto message = talk.nextUnlessEnded("the close reply")) {
    refuseMessageBox(*message, "before the close reply");
    if (isReply(*message, "close")) {
      break;
    }
  }
  return result;
}

}  // namespace

std::variant<PressResult, PressFailure> press(const PressRequest& request) {
  const auto deadline = Clock::now() + request.timeout;
  std::vector<std::string> arguments;
  std::string program = request.twin.string();
  // The launcher becomes the program and the twin the last of its arguments, with the twin's own
  // after it: launcher {"valgrind", "--tool=callgrind"}, twin "t" and argument "-x" run as
  // valgrind --tool=callgrind t -x.
  if (!request.launcher.empty()) {
    arguments.assign(request.launcher.begin() + 1, request.launcher.end());
    arguments.push_back(std::exchange(program, request.launcher.front()));
  }
  arguments.insert(arguments.end(), request.arguments.begin(), request.arguments.end());
  auto started = Process::start(program, arguments, request.cpus, request.environment);
  if (auto* cause = std::get_if<std::string>(&started)) {
    return PressFailure{terminalText(*cause), std::nullopt};
  }
  auto& process = std::get<Process>(started);
  std::string cause;
  PressResult result;
  try {
    result = converse(process, request, deadline);
  } catch (const Failure& failure) {
    cause = failure.cause;
  }
  // A twin that failed may still be running; it gets a moment to end and tell why, then it is killed.
  const auto exitDeadline =
      cause.empty() ? deadline : std::min(deadline, Clock::now() + std::chrono::milliseconds(250));
  // wait gives no exit when the twin still runs at its deadline. kill then ends it and supplies
  // one, so the lines below have an exit in either case.
  auto exit = process.wait(exitDeadline);
  const bool killed = !exit;
  if (killed) {
    exit = process.kill();
    // A conversation that failed earlier keeps its own cause, which says more than the kill that
    // followed.
    if (cause.empty()) {
      cause = "did not end after close within the time limit";
    }
  }
  // How the twin ended says more than what the conversation lacked because of it.
  if (!killed && !exit->exitedNormally()) {
    cause = cause.empty() ? exit->describe() : exit->describe() + " (" + cause + ")";
  }
  if (!cause.empty()) {
    const auto errorLine = lastErrorLine(process.errorOutput());
    std::optional<int> exitCode;
    // A code is reported when the twin exited by itself; after a kill, or a death by signal, there
    // is none.
    if (!killed && WIFEXITED(exit->waitStatus)) {
      exitCode = WEXITSTATUS(exit->waitStatus);
    }
    // Causes quote paths and the twin's own words; a terminal and the exports both take them as they are.
    return PressFailure{
        terminalText(errorLine.empty() ? cause : cause + "; its last error output: " + errorLine), exitCode};
  }
  // Reached after a complete conversation and a normal exit. The peak noted while the twin ran is
  // preferred; if it is not above 0, ru_maxrss takes its place, which Linux gives in KiB as well.
  result.peakResidentKiB = exit->peakResidentKiB > 0 ? exit->peakResidentKiB : exit->usage.ru_maxrss;
  result.userTime = micros(exit->usage.ru_utime);
  result.systemTime = micros(exit->usage.ru_stime);
  return result;
}

}  // namespace suite
