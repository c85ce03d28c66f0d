/*
 * Parses everything written so far anew on each call, without consuming it, so later calls see the
 * earlier lines again. Events and Replies filter that result by key.
 */
#include "tests/support/session_streams.h"

#include "tests/support/protocol_lines.h"

namespace support {

std::vector<nlohmann::json> SessionStreams::Output() const {
  return ParseLines(out_.str());
}

std::vector<nlohmann::json> SessionStreams::Events(const std::string& event) const {
  return LinesWith(Output(), "event", event);
}

std::vector<nlohmann::json> SessionStreams::Replies(const std::string& reply) const {
  return LinesWith(Output(), "reply", reply);
}

}  // namespace support
