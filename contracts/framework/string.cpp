#include "framework/string.h"

#include <cstdarg>
#include <utility>

#include "framework/allocation.h"

template class foundation::CountedText<framework::String, framework::detail::TextStorage>;

namespace framework {

namespace detail {

void* TextStorage::Allocate(std::size_t size) {
  return framework::Allocate(size);
}

void TextStorage::Release(void* storage, std::size_t) noexcept {
  framework::Release(storage);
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
    std::memcpy(chars, old->Chars(), length);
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
