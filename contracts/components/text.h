// The component library's reference-counted text of 8-bit characters, a counted text
// (foundation/counted_text.h) whose storage comes from the memory manager in its size classes. Growing
// storage of its own doubles it, so that building a text by appending stays linear.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <new>
#include <string_view>

#include "components/object.h"
#include "foundation/counted_text.h"

namespace components::detail {

// The smallest storage of a text, header included: 24 bytes, one of the memory manager's size classes.
inline constexpr std::size_t kSmallestTextStorage = 24;

// A text's storage: blocks of the memory manager, in sizes that step by 16 from the smallest, and
// EOutOfMemory when none is left.
struct TextStorage {
  // The header's 32-bit fields bound a text's length.
  static constexpr std::size_t kLongest = std::numeric_limits<std::uint32_t>::max() - 32;
  static std::size_t Capacity(std::size_t length) noexcept;
  static std::size_t Reserve(std::uint32_t capacity, std::size_t length) noexcept;
  static void* Allocate(std::size_t size) { return components::memory::Allocate(size); }
  static void Release(void* storage, std::size_t size) noexcept {
    components::memory::Release(storage, size);
  }
  [[noreturn]] static void RaiseOutOfMemory();

  // Every storage holds at least 8 bytes after its header, so a name of up to 8 characters is compared
  // as one word, without a call.
  static_assert(kSmallestTextStorage - foundation::kTextHeaderSize >= sizeof(std::uint64_t));
  static_assert(std::endian::native == std::endian::little, "the first characters are the low bytes");
  static bool SameChars(const void* x, const void* y, std::uint32_t length) noexcept {
    if (length <= sizeof(std::uint64_t)) {
      std::uint64_t u;
      std::uint64_t v;
      std::memcpy(&u, static_cast<const char*>(x) + foundation::kTextHeaderSize, sizeof u);
      std::memcpy(&v, static_cast<const char*>(y) + foundation::kTextHeaderSize, sizeof v);
      // The first `length` characters are the low bytes of the word; the rest may be anything.
      const std::uint64_t mask = ~std::uint64_t{0} >> (64 - 8 * length);
      return ((u ^ v) & mask) == 0;
    }
    return SameLongChars(x, y, length);
  }
  // Pure: it only reads, so a caller's loop keeps what it loaded across the call.
  [[gnu::pure]] static bool SameLongChars(const void* x, const void* y, std::uint32_t length) noexcept;
};

}  // namespace components::detail

class String : public foundation::CountedText<String, components::detail::TextStorage> {
 public:
  String() noexcept = default;
  String(const char* chars);  // NOLINT(google-explicit-constructor): literals stand for texts
  String(const char* chars, std::size_t length);
  explicit String(std::string_view chars);

  // The one-character text whose character has the code `code` (0 to 255).
  static String FromCode(int code);

  using CountedText::Length;
  // 0-based; `index` below Length().
  char operator[](std::size_t index) const noexcept { return rep_->Chars()[index]; }

  // Appends in place when this text is the only holder of its storage and it has room.
  String& operator+=(const String& tail) {
    Append(tail.c_str(), tail.Length());
    return *this;
  }
  String& operator+=(std::string_view tail) {
    Append(tail.data(), tail.size());
    return *this;
  }
  String& operator+=(const char* tail) {
    return *this += tail == nullptr ? std::string_view() : std::string_view(tail);
  }
  // The names of a tree are built one character at a time: the first takes the smallest storage, the
  // next ones go in place, both without a call.
  String& operator+=(char c) {
    Rep* const rep = rep_;
    if (rep == nullptr) {
      StartWith(c);
    } else if (rep->count == 1 && rep->length < rep->capacity) {
      char* const chars = rep->Chars();
      const std::uint32_t length = rep->length;
      chars[length] = c;
      chars[length + 1] = '\0';
      rep->length = length + 1;
    } else {
      Append(&c, 1);
    }
    return *this;
  }

  // A temporary head lends its storage when it is the only holder.
  friend String operator+(String&& head, const String& tail);
  friend String operator+(String&& head, const char* tail);

  friend String Format(const String& format, std::initializer_list<String> args);
  friend String Sprintf(const char* format, ...);

 private:
  static String AppendTo(String&& head, std::string_view tail);
  // Only on the empty text.
  void StartWith(char c) {
    constexpr std::size_t size = components::detail::kSmallestTextStorage;
    Rep* const rep = new (components::memory::Allocate(size)) Rep{1, 1, size - sizeof(Rep) - 1};
    rep->Chars()[0] = c;
    rep->Chars()[1] = '\0';
    rep_ = rep;
  }
};

// Compiled once, in the library (text.cpp).
extern template class foundation::CountedText<String, components::detail::TextStorage>;

inline bool operator!=(const String& a, const String& b) noexcept {
  return !(a == b);
}
