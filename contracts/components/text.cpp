#include "components/text.h"

#include <cassert>
#include <utility>

#include "components/exceptions.h"

template class foundation::CountedText<String, components::detail::TextStorage>;

namespace components::detail {

namespace {

// Allocation sizes step by 16 from the smallest, 24 (24, 40, 56 and so on), each a size class of the
// memory manager, so no byte of a block is slack. The smallest holds a name of up to 8 characters
// built one character at a time; the steps keep how often a growing text moves.
constexpr std::size_t kStep = 16;
constexpr std::size_t kStepOffset = 8;
static_assert(kSmallestTextStorage % kStep == kStepOffset);
static_assert(TextStorage::kLongest == std::numeric_limits<std::uint32_t>::max() - 2 * kStep);

}  // namespace

std::size_t TextStorage::Capacity(std::size_t length) noexcept {
  constexpr std::size_t header = foundation::kTextHeaderSize;
  const std::size_t size = header + length + 1;
  const std::size_t rounded = (size + kStepOffset + kStep - 1) / kStep * kStep - kStepOffset;
  return (rounded < kSmallestTextStorage ? kSmallestTextStorage : rounded) - header - 1;
}

// Growing storage of its own doubles it.
std::size_t TextStorage::Reserve(std::uint32_t capacity, std::size_t length) noexcept {
  constexpr std::size_t header = foundation::kTextHeaderSize;
  const std::size_t doubled = 2 * (static_cast<std::size_t>(capacity) + header + 1) - header - 1;
  return doubled > kLongest ? kLongest : (doubled > length ? doubled : length);
}

void TextStorage::RaiseOutOfMemory() {
  throw EOutOfMemory();
}

bool TextStorage::SameLongChars(const void* x, const void* y, std::uint32_t length) noexcept {
  constexpr std::size_t header = foundation::kTextHeaderSize;
  return std::memcmp(static_cast<const char*>(x) + header, static_cast<const char*>(y) + header, length) == 0;
}

}  // namespace components::detail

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

String String::AppendTo(String&& head, std::string_view tail) {
  if (head.rep_ != nullptr && head.rep_->count == 1) {
    String text = std::move(head);
    text.Append(tail.data(), tail.size());
    return text;
  }
  return Concat(head.View(), tail);
}

String operator+(String&& head, const String& tail) {
  if (head.IsEmpty()) {
    return tail;
  }
  return String::AppendTo(std::move(head), tail.View());
}

String operator+(String&& head, const char* tail) {
  return String::AppendTo(std::move(head), String::ViewOf(tail));
}
