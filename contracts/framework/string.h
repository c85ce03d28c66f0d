// The framework's string class: a counted text of 8-bit characters (foundation/counted_text.h) whose
// storage comes from the framework's allocation, sized to the text exactly. Copies share that storage;
// a text is changed in place only while it is the one holder and its storage has room, and gets new
// storage of its own otherwise. Concatenation makes a new text; appending changes the text it is
// applied to. Allocation that fails raises OutOfMemory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>

#include "foundation/counted_text.h"

namespace framework {

namespace detail {

// A text's storage: exactly its size, from the framework's allocation.
struct TextStorage {
  // The header's 32-bit fields bound a text's length.
  static constexpr std::size_t kLongest = std::numeric_limits<std::uint32_t>::max() - 1;
  static constexpr std::size_t Capacity(std::size_t length) noexcept { return length; }
  static constexpr std::size_t Reserve(std::uint32_t, std::size_t length) noexcept { return length; }
  static void* Allocate(std::size_t size);
  static void Release(void* storage, std::size_t size) noexcept;
  [[noreturn]] static void RaiseOutOfMemory();
  static bool SameChars(const void* x, const void* y, std::uint32_t length) noexcept {
    constexpr std::size_t header = foundation::kTextHeaderSize;
    return std::memcmp(static_cast<const char*>(x) + header, static_cast<const char*>(y) + header, length) ==
           0;
  }
};

}  // namespace detail

class String : public foundation::CountedText<String, detail::TextStorage> {
 public:
  String() noexcept = default;
  String(const char* chars);  // NOLINT(google-explicit-constructor): literals stand for texts
  explicit String(std::string_view chars);

  std::size_t GetLength() const noexcept { return Length(); }

  String& operator+=(const String& tail) {
    Append(tail.c_str(), tail.GetLength());
    return *this;
  }
  String& operator+=(const char* tail) {
    const std::string_view chars = ViewOf(tail);
    Append(chars.data(), chars.size());
    return *this;
  }
  // Names are built by appending one letter at a time, each append forming a new text: this road takes
  // the fewest steps to it.
  String& operator+=(char c) {
    AppendChar(c);
    return *this;
  }

  // Replaces the text with `format` filled in by the printf rules. The length is measured first, then
  // the text is written into storage of exactly that size.
  void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));

  friend String operator+(const String& head, char tail);
  friend bool operator==(const String& a, const char* b) noexcept { return a.View() == std::string_view(b); }

 private:
  void AppendChar(char c);
};

}  // namespace framework

// Compiled once, in the library (string.cpp).
extern template class foundation::CountedText<framework::String, framework::detail::TextStorage>;
