/*
 * Serves endless "dismiss" input until ended and takes output into storage of fixed size, counting
 * the overflow.
 */
#include "quiet_streams.h"

namespace reliability {

namespace {
// Never written: the get area only reads it.
char kDismiss[] = "dismiss\n";
}  // namespace

DismissingInput::int_type DismissingInput::underflow() {
  if (ended_) {
    return traits_type::eof();
  }
  // sizeof counts the terminating NUL; less one, 8 characters are served.
  setg(kDismiss, kDismiss, kDismiss + sizeof kDismiss - 1);
  return traits_type::to_int_type(kDismiss[0]);
}

FixedOutput::FixedOutput(std::size_t capacity) : storage_(new char[capacity]), capacity_(capacity) {
  Clear();
}

void FixedOutput::Clear() noexcept {
  setp(storage_.get(), storage_.get() + capacity_);
  lost_ = 0;
}

FixedOutput::int_type FixedOutput::overflow(int_type c) {
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    ++lost_;
  }
  // Not eof even for a lost character, so the writing stream does not turn bad.
  return traits_type::not_eof(c);
}

}  // namespace reliability
