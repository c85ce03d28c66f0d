// The two ends of a session's headless display, both in memory: the script of protocol commands it reads
// and the protocol lines it writes.
#pragma once

#include <istream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace support {

class SessionStreams {
 public:
  // Every protocol line written so far.
  std::vector<nlohmann::json> Output() const;
  // The events of one kind ("message", "ready") and the replies to one command ("read", "controls").
  std::vector<nlohmann::json> Events(const std::string& event) const;
  std::vector<nlohmann::json> Replies(const std::string& reply) const;

 protected:
  explicit SessionStreams(std::string script) : in_(std::move(script)) {}
  ~SessionStreams() = default;
  SessionStreams(const SessionStreams&) = delete;
  SessionStreams& operator=(const SessionStreams&) = delete;

  std::istream& In() noexcept { return in_; }
  std::ostream& Out() noexcept { return out_; }
  std::string OutputText() const { return out_.str(); }

 private:
  std::istringstream in_;
  std::ostringstream out_;
};

}  // namespace support
