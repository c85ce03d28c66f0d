// Streams for a headless display that must go on working while no memory is left: the input answers
// every read with a "dismiss" command until it is ended, and the output writes into storage made once.
#pragma once

#include <cstddef>
#include <memory>
#include <streambuf>
#include <string_view>

namespace reliability {

// "dismiss\n" for as long as it is not ended, so that every message box closes as soon as it opens;
// then the end of input, so that the message loop ends.
class DismissingInput : public std::streambuf {
 public:
  void End() noexcept { ended_ = true; }

 protected:
  int_type underflow() override;

 private:
  bool ended_ = false;
};

// Keeps what is written in a buffer of a fixed capacity made at the start. What does not fit is lost
// and counted, so that writing never needs memory.
class FixedOutput : public std::streambuf {
 public:
  explicit FixedOutput(std::size_t capacity);

  std::string_view Text() const noexcept {
    return {storage_.get(), static_cast<std::size_t>(pptr() - pbase())};
  }
  std::size_t Lost() const noexcept { return lost_; }
  void Clear() noexcept;

 protected:
  int_type overflow(int_type c) override;

 private:
  std::unique_ptr<char[]> storage_;
  std::size_t capacity_;
  std::size_t lost_ = 0;
};

}  // namespace reliability
