// The reference-counted text of 8-bit characters. The empty text holds no storage; a non-empty text is
// one allocation, header and characters together. Copies share that storage; a text changes its storage
// in place only while it is the one holder, and copies it first otherwise.
// The count is not atomic: texts belong to the one thread of the program.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <new>
#include <string_view>

#include "components/object.h"

namespace components::detail {
// The smallest storage of a text, header included: 24 bytes, one of the memory manager's size classes.
inline constexpr std::size_t kSmallestTextStorage = 24;
}  // namespace components::detail

class String {
 public:
  String() noexcept = default;
  String(const char* chars);  // NOLINT(google-explicit-constructor): literals stand for texts
  String(const char* chars, std::size_t length);
  explicit String(std::string_view chars);
  String(const String& other) noexcept : rep_(other.rep_) {
    if (rep_ != nullptr) {
      ++rep_->count;
    }
  }
  String(String&& other) noexcept : rep_(other.rep_) { other.rep_ = nullptr; }
  String& operator=(const String& other) noexcept {
    // Taking the new holder first keeps self-assignment and shared storage safe.
    Rep* const old = rep_;
    rep_ = other.rep_;
    if (rep_ != nullptr) {
      ++rep_->count;
    }
    Drop(old);
    return *this;
  }
  String& operator=(String&& other) noexcept {
    if (this != &other) {
      Drop(rep_);
      rep_ = other.rep_;
      other.rep_ = nullptr;
    }
    return *this;
  }
  ~String() { Drop(rep_); }

  // The one-character text whose character has the code `code` (0 to 255).
  static String FromCode(int code);

  std::size_t Length() const noexcept { return rep_ == nullptr ? 0 : rep_->length; }
  bool IsEmpty() const noexcept { return rep_ == nullptr; }
  // The characters, followed by a NUL; "" for the empty text.
  const char* c_str() const noexcept { return rep_ == nullptr ? "" : rep_->Chars(); }
  std::string_view View() const noexcept { return {c_str(), Length()}; }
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

  // How many texts share this text's storage; 0 for the empty text.
  long RefCount() const noexcept { return rep_ == nullptr ? 0 : static_cast<long>(rep_->count); }

  // Concatenation makes a new text; a temporary head lends its storage when it is the only holder.
  friend String operator+(const String& head, const String& tail);
  friend String operator+(const String& head, const char* tail);
  friend String operator+(const char* head, const String& tail);
  friend String operator+(String&& head, const String& tail);
  friend String operator+(String&& head, const char* tail);
  friend bool operator==(const String& a, const String& b) noexcept {
    const Rep* const x = a.rep_;
    const Rep* const y = b.rep_;
    if (x == y) {
      return true;
    }
    if (x == nullptr || y == nullptr || x->length != y->length) {
      return false;
    }
    return SameChars(x, y, x->length);
  }

  friend String Format(const String& format, std::initializer_list<String> args);
  friend String Sprintf(const char* format, ...);

 private:
  // The storage's header; the characters and their closing NUL follow it in the same allocation. A
  // text that has storage is never empty.
  struct Rep {
    std::uint32_t count;
    std::uint32_t length;
    std::uint32_t capacity;  // characters that fit, the NUL not counted
    char* Chars() noexcept { return reinterpret_cast<char*>(this + 1); }
    const char* Chars() const noexcept { return reinterpret_cast<const char*>(this + 1); }
  };

  // Every storage holds at least 8 bytes after its header, so a name of up to 8 characters is compared
  // as one word, without a call.
  static_assert(components::detail::kSmallestTextStorage - sizeof(Rep) >= sizeof(std::uint64_t));
  static_assert(std::endian::native == std::endian::little, "the first characters are the low bytes");
  static bool SameChars(const Rep* x, const Rep* y, std::uint32_t length) noexcept {
    if (length <= sizeof(std::uint64_t)) {
      std::uint64_t u;
      std::uint64_t v;
      std::memcpy(&u, x->Chars(), sizeof u);
      std::memcpy(&v, y->Chars(), sizeof v);
      // The first `length` characters are the low bytes of the word; the rest may be anything.
      const std::uint64_t mask = ~std::uint64_t{0} >> (64 - 8 * length);
      return ((u ^ v) & mask) == 0;
    }
    return SameLongChars(x, y, length);
  }
  // Pure: it only reads, so a caller's loop keeps what it loaded across the call.
  [[gnu::pure]] static bool SameLongChars(const Rep* x, const Rep* y, std::uint32_t length) noexcept;

  static void Drop(Rep* rep) noexcept {
    if (rep != nullptr && --rep->count == 0) {
      Destroy(rep);
    }
  }
  static void Destroy(Rep* rep) noexcept;
  // A text of `length` characters, not yet written, of its own storage; empty for 0.
  static String OfLength(std::size_t length);
  static String Concat(std::string_view head, std::string_view tail);
  static String AppendTo(String&& head, std::string_view tail);
  // Only for a text made by OfLength, before anything else shares it.
  char* Chars() noexcept { return rep_ == nullptr ? nullptr : rep_->Chars(); }
  void Append(const char* chars, std::size_t length);
  // Only on the empty text.
  void StartWith(char c) {
    constexpr std::size_t size = components::detail::kSmallestTextStorage;
    Rep* const rep = new (components::memory::Allocate(size)) Rep{1, 1, size - sizeof(Rep) - 1};
    rep->Chars()[0] = c;
    rep->Chars()[1] = '\0';
    rep_ = rep;
  }

  Rep* rep_ = nullptr;
};

inline bool operator!=(const String& a, const String& b) noexcept {
  return !(a == b);
}
