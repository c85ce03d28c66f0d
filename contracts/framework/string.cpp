/*
 * Builds, joins and formats texts whose storage is counted and shared. Every new block comes from
 * Make, which fills in the header and the closing NUL and leaves the characters to its caller.
 * Concat and Format build a separate text first, and Append and Format then move theirs into
 * place, so a failed allocation leaves the old text as it was.
 */
#include "framework/string.h"

#include <cstdarg>
#include <cstdio>
#include <limits>
#include <utility>

#include "framework/allocation.h"

namespace framework {

namespace {

// The header's 32-bit fields bound a text's length.
constexpr std::size_t kLongest = std::numeric_limits<std::uint32_t>::max() - 1;

}  // namespace

String::String(const char* chars) : String(chars == nullptr ? std::string_view() : std::string_view(chars)) {}

String::String(std::string_view chars) : rep_(Make(chars.size())) {
  if (rep_ != nullptr) {
    std::memcpy(rep_->Chars(), chars.data(), chars.size());
  }
}

void String::Destroy(Rep* rep) noexcept {
  // Drop calls this once the count reaches 0; Rep has no destructor to run, so freeing the block
  // is enough.
  Release(rep);
}

String::Rep* String::Make(std::size_t length) {
  // A null rep_ is the one form of the empty text, and IsEmpty and operator== depend on it.
  if (length == 0) {
    return nullptr;
  }
  if (length > kLongest) {
    throw OutOfMemory();
  }
  // The extra byte is for the NUL: a text of 5 characters takes the header plus 6 bytes.
  auto* const rep = static_cast<Rep*>(Allocate(sizeof(Rep) + length + 1));
  rep->count = 1;
  rep->length = static_cast<std::uint32_t>(length);
  rep->capacity = static_cast<std::uint32_t>(length);
  rep->Chars()[length] = '\0';
  return rep;
}

String String::Concat(std::string_view head, std::string_view tail) {
  if (tail.size() > kLongest - head.size()) {
    throw OutOfMemory();
  }
  String text;
  text.rep_ = Make(head.size() + tail.size());
  if (text.rep_ != nullptr) {
    std::memcpy(text.rep_->Chars(), head.data(), head.size());
    std::memcpy(text.rep_->Chars() + head.size(), tail.data(), tail.size());
  }
  return text;
}

void String::Append(std::string_view tail) {
  if (tail.empty()) {
    return;
  }
  const std::size_t length = GetLength();
  if (rep_ != nullptr && rep_->count == 1 && tail.size() <= rep_->capacity - length) {
    std::memcpy(rep_->Chars() + length, tail.data(), tail.size());
    rep_->length = static_cast<std::uint32_t>(length + tail.size());
    rep_->Chars()[rep_->length] = '\0';
    return;
  }
  // `tail` may lie in this text's storage, which lives until the copy is made.
  *this = Concat(View(), tail);
}

void String::Format(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  // Measuring uses up an argument list, so it runs on a copy and `args` stays fresh for the
  // writing pass.
  std::va_list measure;
  va_copy(measure, args);
  const int length = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  // A negative length is a formatting error and 0 is an empty result; both leave this text empty.
  if (length <= 0) {
    va_end(args);
    *this = String();
    return;
  }
  // The result goes into a separate text because the arguments may point into this one's
  // characters.
  String text;
  try {
    text.rep_ = Make(static_cast<std::size_t>(length));
  } catch (...) {
    // The argument list must be ended on this way out too, before the exception goes on.
    va_end(args);
    throw;
  }
  std::vsnprintf(text.rep_->Chars(), static_cast<std::size_t>(length) + 1, format, args);
  va_end(args);
  *this = std::move(text);
}

String operator+(const String& head, const String& tail) {
  // An empty side leaves the other one unchanged, and sharing it is the cheapest copy.
  if (tail.IsEmpty()) {
    return head;
  }
  if (head.IsEmpty()) {
    return tail;
  }
  return String::Concat(head.View(), tail.View());
}

String operator+(const String& head, const char* tail) {
  // A null pointer counts as an empty text.
  return String::Concat(head.View(), tail == nullptr ? std::string_view() : std::string_view(tail));
}

String operator+(const char* head, const String& tail) {
  return String::Concat(head == nullptr ? std::string_view() : std::string_view(head), tail.View());
}

String operator+(const String& head, char tail) {
  return String::Concat(head.View(), std::string_view(&tail, 1));
}

}  // namespace framework
