// The headless twins of this build, one entry per edition, with what a test expects of each beyond what
// the runner knows (suite/editions.h); and a twin started as a process, talked to line by line.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "suite/editions/editions.h"
#include "suite/system/process.h"

namespace reliability {

struct TwinUnderTest {
  suite::Edition edition;
  std::string_view rootLine;         // the first line of every listing
  std::string_view listSuffix;       // after the name of a list in a listing
  std::string_view outOfMemoryText;  // the error box's text when memory runs out
};

// Every edition the runner knows; a test of one that is missing here fails.
std::vector<TwinUnderTest> Twins();

// The twin's program in this build; empty when VANTREL_BUILD_DIR is not set.
std::filesystem::path TwinPath(const suite::Edition& edition);

// A twin on pipes. Its address space is limited to `limitKiB` when given (as `ulimit -v` does).
class RunningTwin {
 public:
  RunningTwin(const std::filesystem::path& program, std::optional<long> limitKiB = std::nullopt,
              std::chrono::seconds timeout = std::chrono::seconds(120));

  bool Started() const { return process_.has_value(); }
  const std::string& StartFailure() const { return startFailure_; }

  bool Send(std::string_view text);
  void EndInput();
  // The next protocol line, parsed; none at the end of output, on a timeout or on what is not JSON, with
  // the cause in Failure().
  std::optional<nlohmann::json> Next();
  const std::string& Failure() const { return failure_; }
  // Every line until the end of output.
  std::vector<nlohmann::json> Rest();
  // Waits for the end; the cause when it is not a normal exit with status 0, else empty.
  std::string Ended();
  const std::string& ErrorOutput() const { return process_->errorOutput(); }

 private:
  std::optional<suite::Process> process_;
  std::string startFailure_;
  std::string failure_;
  suite::Clock::time_point deadline_;
};

}  // namespace reliability
