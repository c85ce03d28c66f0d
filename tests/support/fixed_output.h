// An output stream into storage made once, so that writing to it needs no memory: for tests that check
// that the headless display reports without allocating.
#pragma once

#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/protocol_lines.h"

namespace support {

class FixedOutput : public std::streambuf {
 public:
  explicit FixedOutput(std::size_t size = 1 << 20) : storage_(new char[size]) {
    setp(storage_.get(), storage_.get() + size);
  }

  std::string Text() const { return std::string(pbase(), pptr()); }
  // The protocol lines written so far.
  std::vector<nlohmann::json> Lines() const { return ParseLines(Text()); }

 private:
  std::unique_ptr<char[]> storage_;
};

}  // namespace support
