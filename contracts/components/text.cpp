#include "components/text.h"

#include <cassert>
#include <limits>
#include <new>
#include <utility>

#include "components/exceptions.h"
#include "components/object.h"

namespace {

// Allocation sizes step by 16 from the smallest, 24 (24, 40, 56 and so on), each a size class of the
// memory manager, so no byte of a block is slack. The smallest holds a name of up to 8 characters
// built one character at a time; the steps keep how often a growing text moves.
constexpr std::size_t kStep = 16;
constexpr std::size_t kStepOffset = 8;
constexpr std::size_t kSmallest = components::detail::kSmallestTextStorage;
static_assert(kSmallest % kStep == kStepOffset);
// The header's 32-bit fields bound a text's length.
constexpr std::size_t kLongest = std::numeric_limits<std::uint32_t>::max() - 2 * kStep;

std::string_view ViewOf(const char* chars) noexcept {
  return chars == nullptr ? std::string_view() : chars;
}

std::size_t RoundUp(std::size_t size) {
  const std::size_t rounded = (size + kStepOffset + kStep - 1) / kStep * kStep - kStepOffset;
  return rounded < kSmallest ? kSmallest : rounded;
}

}  // namespace

String::String(const char* chars) : String(ViewOf(chars)) {}

String::String(const char* chars, std::size_t length) : String(std::string_view(chars, length)) {}

String::String(std::string_view chars) : String(OfLength(chars.size())) {
  if (rep_ != nullptr) {
    std::memcpy(rep_->Chars(), chars.data(), chars.size());
  }
}

String String::FromCode(int code) {
  assert(code >= 0 && code <= 255);
  const char c = static_cast<char>(code);
  return String(&c, 1);
}

void String::Destroy(Rep* rep) noexcept {
  components::memory::Release(rep, sizeof(Rep) + rep->capacity + 1);
}

String String::OfLength(std::size_t length) {
  String text;
  if (length == 0) {
    return text;
  }
  if (length > kLongest) {
    throw EOutOfMemory();
  }
  const std::size_t size = RoundUp(sizeof(Rep) + length + 1);
  const auto capacity = static_cast<std::uint32_t>(size - sizeof(Rep) - 1);
  text.rep_ = new (components::memory::Allocate(size)) Rep{1, static_cast<std::uint32_t>(length), capacity};
  text.rep_->Chars()[length] = '\0';
  return text;
}

bool String::SameLongChars(const Rep* x, const Rep* y, std::uint32_t length) noexcept {
  return std::memcmp(x->Chars(), y->Chars(), length) == 0;
}

void String::Append(const char* chars, std::size_t length) {
  if (length == 0) {
    return;
  }
  const std::size_t old_length = Length();
  if (length > kLongest - old_length) {
    throw EOutOfMemory();
  }
  const std::size_t new_length = old_length + length;
  if (rep_ != nullptr && rep_->count == 1 && new_length <= rep_->capacity) {
    std::memcpy(rep_->Chars() + old_length, chars, length);
    rep_->length = static_cast<std::uint32_t>(new_length);
    rep_->Chars()[new_length] = '\0';
    return;
  }
  // Growing storage of its own doubles it, so that building a text by appending stays linear. `chars`
  // may lie in the old storage, which lives until the copy is done.
  std::size_t reserve = new_length;
  if (rep_ != nullptr && rep_->count == 1) {
    const std::size_t doubled =
        2 * (static_cast<std::size_t>(rep_->capacity) + sizeof(Rep) + 1) - sizeof(Rep) - 1;
    reserve = doubled > kLongest ? kLongest : (doubled > new_length ? doubled : new_length);
  }
  String grown = OfLength(reserve);
  std::memcpy(grown.rep_->Chars(), c_str(), old_length);
  std::memcpy(grown.rep_->Chars() + old_length, chars, length);
  grown.rep_->length = static_cast<std::uint32_t>(new_length);
  grown.rep_->Chars()[new_length] = '\0';
  *this = std::move(grown);
}

String String::Concat(std::string_view head, std::string_view tail) {
  if (tail.size() > kLongest - head.size()) {
    throw EOutOfMemory();
  }
  String text = OfLength(head.size() + tail.size());
  if (text.rep_ != nullptr) {
    std::memcpy(text.rep_->Chars(), head.data(), head.size());
    std::memcpy(text.rep_->Chars() + head.size(), tail.data(), tail.size());
  }
  return text;
}

String String::AppendTo(String&& head, std::string_view tail) {
  if (head.rep_ != nullptr && head.rep_->count == 1) {
    String text = std::move(head);
    text.Append(tail.data(), tail.size());
    return text;
  }
  return Concat(head.View(), tail);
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
  return String::Concat(head.View(), ViewOf(tail));
}

String operator+(const char* head, const String& tail) {
  return String::Concat(ViewOf(head), tail.View());
}

String operator+(String&& head, const String& tail) {
  if (head.IsEmpty()) {
    return tail;
  }
  return String::AppendTo(std::move(head), tail.View());
}

String operator+(String&& head, const char* tail) {
  return String::AppendTo(std::move(head), ViewOf(tail));
}
