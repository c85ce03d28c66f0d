// The counted text of 8-bit characters that the component library's and the framework's strings are
// made of. The empty text holds no storage; a non-empty text is one allocation, header and characters
// together, with a closing NUL. Copies share that storage; a text changes its storage in place only
// while it is the one holder, and gets storage of its own otherwise.
//
// Each library derives its string from CountedText<String, Storage>, where Storage is its own
// allocation and sizing:
//   kLongest                  the most characters a text may hold;
//   Capacity(length)          the characters that storage made for `length` holds: length or more; the
//                             allocation is the header, that many characters and the NUL;
//   Reserve(capacity, length) the characters to make room for when a text that alone holds storage of
//                             `capacity` grows to `length`: length or more, kLongest at most;
//   Allocate(size), Release(storage, size)
//                             the library's allocation; Allocate raises the library's out-of-memory
//                             exception;
//   RaiseOutOfMemory()        raises that exception, for a text longer than kLongest;
//   SameChars(x, y, length)   whether the storages x and y hold the same `length` characters after
//                             their headers.
// So each library keeps its own allocation path and costs. A library instantiates the template
// explicitly in its own source (`extern template` in its header), so that what is not written inline
// here is compiled there once and called, as the library's own functions would be.
//
// The count is not atomic: texts belong to the one thread of the program.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string_view>
#include <utility>

namespace foundation {

// The header of a text's storage, before its characters: its holders, its length and its capacity.
inline constexpr std::size_t kTextHeaderSize = 3 * sizeof(std::uint32_t);

template <class Text, class Storage>
class CountedText {
 public:
  CountedText() noexcept = default;
  CountedText(const CountedText& other) noexcept : rep_(other.rep_) {
    if (rep_ != nullptr) {
      ++rep_->count;
    }
  }
  CountedText(CountedText&& other) noexcept : rep_(other.rep_) { other.rep_ = nullptr; }
  CountedText& operator=(const CountedText& other) noexcept {
    // Taking the new holder first keeps self-assignment and shared storage safe.
    Rep* const old = rep_;
    rep_ = other.rep_;
    if (rep_ != nullptr) {
      ++rep_->count;
    }
    Drop(old);
    return *this;
  }
  CountedText& operator=(CountedText&& other) noexcept {
    if (this != &other) {
      Drop(rep_);
      rep_ = other.rep_;
      other.rep_ = nullptr;
    }
    return *this;
  }
  ~CountedText() { Drop(rep_); }

  bool IsEmpty() const noexcept { return rep_ == nullptr; }
  // The characters, followed by a NUL; "" for the empty text.
  const char* c_str() const noexcept { return rep_ == nullptr ? "" : rep_->Chars(); }
  std::string_view View() const noexcept { return {c_str(), Length()}; }
  // How many texts share this text's storage; 0 for the empty text.
  long RefCount() const noexcept { return rep_ == nullptr ? 0 : static_cast<long>(rep_->count); }

  // Concatenation makes a new text.
  friend Text operator+(const Text& head, const Text& tail) { return Join(head, tail); }
  friend Text operator+(const Text& head, const char* tail) { return Concat(head.View(), ViewOf(tail)); }
  friend Text operator+(const char* head, const Text& tail) { return Concat(ViewOf(head), tail.View()); }
  // Same length and same bytes.
  friend bool operator==(const Text& a, const Text& b) noexcept {
    const Rep* const x = a.rep_;
    const Rep* const y = b.rep_;
    if (x == y) {
      return true;
    }
    if (x == nullptr || y == nullptr || x->length != y->length) {
      return false;
    }
    return Storage::SameChars(x, y, x->length);
  }

 protected:
  // The storage's header; the characters and their closing NUL follow it in the same allocation. A
  // text that has storage is never empty.
  struct Rep {
    std::uint32_t count;
    std::uint32_t length;
    std::uint32_t capacity;  // characters that fit, the NUL not counted
    char* Chars() noexcept { return reinterpret_cast<char*>(this + 1); }
    const char* Chars() const noexcept { return reinterpret_cast<const char*>(this + 1); }
  };
  static_assert(sizeof(Rep) == kTextHeaderSize);

  // Holds `rep`, which has one holder, or is none.
  explicit CountedText(Rep* rep) noexcept : rep_(rep) {}

  std::size_t Length() const noexcept { return rep_ == nullptr ? 0 : rep_->length; }
  // Only for a text made by OfLength, before anything else shares it.
  char* Chars() noexcept { return rep_ == nullptr ? nullptr : rep_->Chars(); }

  static std::string_view ViewOf(const char* chars) noexcept {
    return chars == nullptr ? std::string_view() : std::string_view(chars);
  }
  static void Drop(Rep* rep) noexcept {
    if (rep != nullptr && --rep->count == 0) {
      Destroy(rep);
    }
  }
  static void Destroy(Rep* rep) noexcept;
  // New storage of one holder for `length` characters, not yet written but for the closing NUL; none
  // for 0.
  static Rep* Make(std::size_t length);
  // A text of `length` characters of its own storage, as Make gives it; empty for 0.
  static Text OfLength(std::size_t length);
  static Text Concat(std::string_view head, std::string_view tail);
  // head + tail; an empty side leaves the other one unchanged, and sharing it is the cheapest copy.
  static Text Join(const Text& head, const Text& tail);
  // Appends in place when this text is the only holder of its storage and it has room; `chars` may lie
  // in this text's own storage.
  void Append(const char* chars, std::size_t length);
  // Makes `text`, which is empty, `format` filled in by the printf rules from `args`: the length is
  // measured first, then written into storage of that length. Gives what vsnprintf gives, the length
  // or a negative number for a format it cannot write (`text` then stays empty). `args` is the
  // caller's to end, also when the allocation raises.
  static int Print(Text& text, const char* format, std::va_list args);

  Rep* rep_ = nullptr;
};

template <class Text, class Storage>
void CountedText<Text, Storage>::Destroy(Rep* rep) noexcept {
  Storage::Release(rep, sizeof(Rep) + rep->capacity + 1);
}

template <class Text, class Storage>
typename CountedText<Text, Storage>::Rep* CountedText<Text, Storage>::Make(std::size_t length) {
  if (length == 0) {
    return nullptr;
  }
  if (length > Storage::kLongest) {
    Storage::RaiseOutOfMemory();
  }
  const std::size_t capacity = Storage::Capacity(length);
  Rep* const rep = new (Storage::Allocate(sizeof(Rep) + capacity + 1))
      Rep{1, static_cast<std::uint32_t>(length), static_cast<std::uint32_t>(capacity)};
  rep->Chars()[length] = '\0';
  return rep;
}

template <class Text, class Storage>
Text CountedText<Text, Storage>::OfLength(std::size_t length) {
  Text text;
  text.rep_ = Make(length);
  return text;
}

template <class Text, class Storage>
Text CountedText<Text, Storage>::Concat(std::string_view head, std::string_view tail) {
  if (tail.size() > Storage::kLongest - head.size()) {
    Storage::RaiseOutOfMemory();
  }
  Text text = OfLength(head.size() + tail.size());
  if (text.rep_ != nullptr) {
    std::memcpy(text.rep_->Chars(), head.data(), head.size());
    std::memcpy(text.rep_->Chars() + head.size(), tail.data(), tail.size());
  }
  return text;
}

template <class Text, class Storage>
Text CountedText<Text, Storage>::Join(const Text& head, const Text& tail) {
  if (tail.IsEmpty()) {
    return head;
  }
  if (head.IsEmpty()) {
    return tail;
  }
  return Concat(head.View(), tail.View());
}

template <class Text, class Storage>
void CountedText<Text, Storage>::Append(const char* chars, std::size_t length) {
  if (length == 0) {
    return;
  }
  const std::size_t old_length = Length();
  if (length > Storage::kLongest - old_length) {
    Storage::RaiseOutOfMemory();
  }
  const std::size_t new_length = old_length + length;
  if (rep_ != nullptr && rep_->count == 1 && new_length <= rep_->capacity) {
    std::memcpy(rep_->Chars() + old_length, chars, length);
    rep_->length = static_cast<std::uint32_t>(new_length);
    rep_->Chars()[new_length] = '\0';
    return;
  }
  // `chars` may lie in the old storage, which lives until the copy is done.
  const std::size_t reserve =
      rep_ != nullptr && rep_->count == 1 ? Storage::Reserve(rep_->capacity, new_length) : new_length;
  Rep* const grown = Make(reserve);
  std::memcpy(grown->Chars(), c_str(), old_length);
  std::memcpy(grown->Chars() + old_length, chars, length);
  grown->length = static_cast<std::uint32_t>(new_length);
  grown->Chars()[new_length] = '\0';
  Drop(rep_);
  rep_ = grown;
}

template <class Text, class Storage>
int CountedText<Text, Storage>::Print(Text& text, const char* format, std::va_list args) {
  std::va_list measure;
  va_copy(measure, args);
  const int length = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  if (length > 0) {
    text.rep_ = Make(static_cast<std::size_t>(length));
    std::vsnprintf(text.rep_->Chars(), static_cast<std::size_t>(length) + 1, format, args);
  }
  return length;
}

}  // namespace foundation
