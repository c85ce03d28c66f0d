// The framework's string class: a counted text of 8-bit characters. The empty text holds no storage; a
// non-empty one is one allocation, header and characters together, sized to the text exactly. Copies
// share that storage; a text is changed in place only while it is the one holder and its storage has
// room, and gets new storage of its own otherwise. Concatenation makes a new text; appending changes
// the text it is applied to. Allocation that fails raises OutOfMemory.
// The count is not atomic: texts belong to the one thread of the program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace framework {

class String {
 public:
  String() noexcept = default;
  String(const char* chars);  // NOLINT(google-explicit-constructor): literals stand for texts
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

  std::size_t GetLength() const noexcept { return rep_ == nullptr ? 0 : rep_->length; }
  bool IsEmpty() const noexcept { return rep_ == nullptr; }
  // The characters, followed by a NUL; "" for the empty text.
  const char* c_str() const noexcept { return rep_ == nullptr ? "" : rep_->Chars(); }
  std::string_view View() const noexcept { return {c_str(), GetLength()}; }
  // How many texts share this text's storage; 0 for the empty text.
  long RefCount() const noexcept { return rep_ == nullptr ? 0 : static_cast<long>(rep_->count); }

  String& operator+=(const String& tail) {
    Append(tail.View());
    return *this;
  }
  String& operator+=(const char* tail) {
    Append(tail == nullptr ? std::string_view() : std::string_view(tail));
    return *this;
  }
  String& operator+=(char c) {
    Append(std::string_view(&c, 1));
    return *this;
  }

  // Replaces the text with `format` filled in by the printf rules. The length is measured first, then
  // the text is written into storage of exactly that size.
  void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));

  friend String operator+(const String& head, const String& tail);
  friend String operator+(const String& head, const char* tail);
  friend String operator+(const char* head, const String& tail);
  friend String operator+(const String& head, char tail);

  // Same length and same bytes.
  friend bool operator==(const String& a, const String& b) noexcept {
    if (a.rep_ == b.rep_) {
      return true;
    }
    if (a.rep_ == nullptr || b.rep_ == nullptr || a.rep_->length != b.rep_->length) {
      return false;
    }
    return std::memcmp(a.rep_->Chars(), b.rep_->Chars(), a.rep_->length) == 0;
  }
  friend bool operator==(const String& a, const char* b) noexcept { return a.View() == std::string_view(b); }

 private:
  // The storage's header; the characters and their closing NUL follow it in the same allocation.
  struct Rep {
    std::uint32_t count;
    std::uint32_t length;
    std::uint32_t capacity;  // characters that fit, the NUL not counted
    char* Chars() noexcept { return reinterpret_cast<char*>(this + 1); }
  };

  static void Drop(Rep* rep) noexcept {
    if (rep != nullptr && --rep->count == 0) {
      Destroy(rep);
    }
  }
  static void Destroy(Rep* rep) noexcept;
  // New storage for `length` characters, not yet written; none for 0.
  static Rep* Make(std::size_t length);
  static String Concat(std::string_view head, std::string_view tail);
  void Append(std::string_view tail);

  Rep* rep_ = nullptr;
};

}  // namespace framework
