// The reference-counted text of 8-bit characters. The empty text holds no storage; a non-empty text is
// one allocation, header and characters together. Copies share that storage; a text changes its storage
// in place only while it is the one holder, and copies it first otherwise.
// The count is not atomic: texts belong to the one thread of the program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

class String {
 public:
  String() noexcept = default;
  String(const char* chars);  // NOLINT(google-explicit-constructor): literals stand for texts
  String(const char* chars, std::size_t length);
  explicit String(std::string_view chars);
  String(const String& other) noexcept;
  String(String&& other) noexcept;
  String& operator=(const String& other) noexcept;
  String& operator=(String&& other) noexcept;
  ~String();

  // The one-character text whose character has the code `code` (0 to 255).
  static String FromCode(int code);

  std::size_t Length() const noexcept;
  bool IsEmpty() const noexcept { return rep_ == nullptr; }
  // The characters, followed by a NUL; "" for the empty text.
  const char* c_str() const noexcept;
  std::string_view View() const noexcept;
  // 0-based.
  char operator[](std::size_t index) const noexcept;

  // Appends in place when this text is the only holder of its storage and it has room.
  String& operator+=(const String& tail);
  String& operator+=(std::string_view tail);
  String& operator+=(char c);

  // How many texts share this text's storage; 0 for the empty text.
  long RefCount() const noexcept;

  friend String operator+(const String& head, const String& tail);
  friend bool operator==(const String& a, const String& b) noexcept;

 private:
  struct Rep;
  void Append(const char* chars, std::size_t length);
  Rep* rep_ = nullptr;
};

inline bool operator!=(const String& a, const String& b) noexcept { return !(a == b); }
