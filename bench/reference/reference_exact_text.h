// The Kestle reference's text, of the framework's kind: counted and shared, one allocation from the C
// library's heap holding the header, the characters and a closing NUL, sized to the text exactly, none
// for the empty text. Since storage has no room to spare, appending a character forms a new text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>
#include <utility>

namespace reference {

class ExactText {
 public:
  ExactText() noexcept = default;
  explicit ExactText(std::string_view chars) : rep_(Make(chars.size())) {
    if (rep_ != nullptr) {
      std::memcpy(rep_->Chars(), chars.data(), chars.size());
    }
  }
  ExactText(const ExactText& other) noexcept : rep_(other.rep_) {
    if (rep_ != nullptr) {
      ++rep_->count;
    }
  }
  ExactText(ExactText&& other) noexcept : rep_(std::exchange(other.rep_, nullptr)) {}
  ExactText& operator=(ExactText other) noexcept {
    std::swap(rep_, other.rep_);
    return *this;
  }
  ~ExactText() { Drop(rep_); }

  // New storage one character longer, the old text's copied into it; the old storage is let go.
  ExactText& operator+=(char c) {
    const std::string_view old = View();
    Rep* const rep = Make(old.size() + 1);
    if (!old.empty()) {
      std::memcpy(rep->Chars(), old.data(), old.size());
    }
    rep->Chars()[old.size()] = c;
    Drop(std::exchange(rep_, rep));
    return *this;
  }

  bool IsEmpty() const noexcept { return rep_ == nullptr; }
  std::string_view View() const noexcept {
    return rep_ == nullptr ? std::string_view() : std::string_view(rep_->Chars(), rep_->length);
  }

  friend bool operator==(const ExactText& a, const ExactText& b) noexcept {
    if (a.rep_ == b.rep_) {
      return true;
    }
    if (a.rep_ == nullptr || b.rep_ == nullptr || a.rep_->length != b.rep_->length) {
      return false;
    }
    return std::memcmp(a.rep_->Chars(), b.rep_->Chars(), a.rep_->length) == 0;
  }

  // Concatenation makes a new text.
  friend ExactText operator+(const ExactText& head, std::string_view tail) {
    return Concat(head.View(), tail);
  }
  friend ExactText operator+(const ExactText& head, const ExactText& tail) {
    return Concat(head.View(), tail.View());
  }

 private:
  struct Rep {
    std::uint32_t count;
    std::uint32_t length;
    std::uint32_t capacity;
    char* Chars() noexcept { return reinterpret_cast<char*>(this + 1); }
  };

  static Rep* Make(std::size_t length) {
    if (length == 0) {
      return nullptr;
    }
    auto* const rep = static_cast<Rep*>(::operator new(sizeof(Rep) + length + 1));
    rep->count = 1;
    rep->length = static_cast<std::uint32_t>(length);
    rep->capacity = static_cast<std::uint32_t>(length);
    rep->Chars()[length] = '\0';
    return rep;
  }
  static void Drop(Rep* rep) noexcept {
    if (rep != nullptr && --rep->count == 0) {
      ::operator delete(rep);
    }
  }
  static ExactText Concat(std::string_view head, std::string_view tail) {
    ExactText text;
    text.rep_ = Make(head.size() + tail.size());
    if (text.rep_ != nullptr) {
      std::memcpy(text.rep_->Chars(), head.data(), head.size());
      std::memcpy(text.rep_->Chars() + head.size(), tail.data(), tail.size());
    }
    return text;
  }

  Rep* rep_ = nullptr;
};

}  // namespace reference
