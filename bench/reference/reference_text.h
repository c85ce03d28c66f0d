// The references' text: counted and shared, one allocation holding the header and the characters
// together, none for the empty text, from the references' small-block allocator. Appending a character grows
// it in place while it has room and is not shared. Written without the component library, so that the
// references measure the work alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>
#include <utility>

#include "bench/reference/reference_pool.h"

namespace reference {

class Text {
 public:
  Text() noexcept = default;
  explicit Text(std::string_view chars) {
    if (!chars.empty()) {
      rep_ = Make(chars.size());
      std::memcpy(rep_->chars, chars.data(), chars.size());
      rep_->length = static_cast<std::uint32_t>(chars.size());
    }
  }
  Text(const Text& other) noexcept : rep_(other.rep_) {
    if (rep_ != nullptr) {
      ++rep_->count;
    }
  }
  Text(Text&& other) noexcept : rep_(std::exchange(other.rep_, nullptr)) {}
  Text& operator=(Text other) noexcept {
    std::swap(rep_, other.rep_);
    return *this;
  }
  ~Text() {
    if (rep_ != nullptr && --rep_->count == 0) {
      pool::Release(rep_, offsetof(Rep, chars) + rep_->capacity);
    }
  }

  // A text with room for `capacity` characters, for appending; empty until something is appended.
  static Text WithRoom(std::size_t capacity) {
    Text text;
    text.rep_ = Make(capacity);
    return text;
  }

  // Only on a text that is not shared and has room (made by WithRoom).
  void AppendInPlace(char c) noexcept { rep_->chars[rep_->length++] = c; }

  bool IsEmpty() const noexcept { return rep_ == nullptr || rep_->length == 0; }
  std::string_view View() const noexcept {
    return rep_ == nullptr ? std::string_view() : std::string_view(rep_->chars, rep_->length);
  }

  friend bool operator==(const Text& a, const Text& b) noexcept {
    if (a.rep_ == b.rep_) {
      return true;
    }
    const std::uint32_t length = a.rep_ == nullptr ? 0 : a.rep_->length;
    if ((b.rep_ == nullptr ? 0 : b.rep_->length) != length) {
      return false;
    }
    return length == 0 || std::memcmp(a.rep_->chars, b.rep_->chars, length) == 0;
  }

  // head, then "\", then tail: one new allocation.
  static Text Joined(const Text& head, const Text& tail) {
    const std::string_view h = head.View();
    const std::string_view t = tail.View();
    Text text;
    text.rep_ = Make(h.size() + 1 + t.size());
    std::memcpy(text.rep_->chars, h.data(), h.size());
    text.rep_->chars[h.size()] = '\\';
    std::memcpy(text.rep_->chars + h.size() + 1, t.data(), t.size());
    text.rep_->length = static_cast<std::uint32_t>(h.size() + 1 + t.size());
    return text;
  }

 private:
  struct Rep {
    std::uint32_t count;
    std::uint32_t length;
    std::uint32_t capacity;
    char chars[1];
  };
  static Rep* Make(std::size_t capacity) {
    auto* rep = static_cast<Rep*>(pool::Allocate(offsetof(Rep, chars) + capacity));
    rep->count = 1;
    rep->length = 0;
    rep->capacity = static_cast<std::uint32_t>(capacity);
    return rep;
  }

  Rep* rep_ = nullptr;
};

}  // namespace reference
