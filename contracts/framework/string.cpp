#include "framework/string.h"

#include <cstdarg>
#include <utility>

#include "framework/allocation.h"

template class foundation::CountedText<framework::String, framework::detail::TextStorage>;

namespace framework {

namespace {

// The first and the last sizeof(Word) characters of `length` (from sizeof(Word) to twice that), which
// together are all of them.
template <class Word>
void CopyEnds(char* to, const char* from, std::size_t length) noexcept {
  Word head;
  Word tail;
  std::memcpy(&head, from, sizeof head);
  std::memcpy(&tail, from + length - sizeof tail, sizeof tail);
  std::memcpy(to, &head, sizeof head);
  std::memcpy(to + length - sizeof tail, &tail, sizeof tail);
}

// The characters of a name being built, a few at most, copied without a call.
void CopyShort(char* to, const char* from, std::size_t length) noexcept {
  if (length > 8) {
    std::memcpy(to, from, length);
  } else if (length >= 4) {
    CopyEnds<std::uint32_t>(to, from, length);
  } else if (length >= 2) {
    CopyEnds<std::uint16_t>(to, from, length);
  } else if (length == 1) {
    *to = *from;
  }
}

}  // namespace

namespace detail {

void* TextStorage::Allocate(std::size_t size) {
  return framework::Allocate(size);
}

void TextStorage::Release(void* storage, std::size_t size) noexcept {
  framework::Release(storage, size);
}

void TextStorage::RaiseOutOfMemory() {
  throw OutOfMemory();
}

}  // namespace detail

String::String(const char* chars) : String(ViewOf(chars)) {}

String::String(std::string_view chars) : CountedText(Make(chars.size())) {
  if (rep_ != nullptr) {
    std::memcpy(rep_->Chars(), chars.data(), chars.size());
  }
}

void String::AppendChar(char c) {
  Rep* const old = rep_;
  const std::size_t length = old == nullptr ? 0 : old->length;
  if (old != nullptr && old->count == 1 && old->capacity > length) {
    old->Chars()[length] = c;
    old->Chars()[length + 1] = '\0';
    old->length = static_cast<std::uint32_t>(length + 1);
    return;
  }
  Rep* const rep = Make(length + 1);
  char* const chars = rep->Chars();
  if (length != 0) {
    CopyShort(chars, old->Chars(), length);
  }
  chars[length] = c;
  rep_ = rep;
  Drop(old);
}

void String::Format(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  String text;
  try {
    Print(text, format, args);
  } catch (...) {
    va_end(args);
    throw;
  }
  va_end(args);
  *this = std::move(text);
}

String operator+(const String& head, char tail) {
  return String::Concat(head.View(), std::string_view(&tail, 1));
}

}  // namespace framework
