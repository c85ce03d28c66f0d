// Writes one JSON object as one line, without allocating: the line is built in a fixed buffer on the
// writer itself and handed to the stream in pieces. So the headless display can still report, and
// answer, when the program has no memory left.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string_view>

namespace display::detail {

class JsonLine {
 public:
  // Opens the object; the line goes to `out` as the buffer fills and, whole, by End.
  explicit JsonLine(std::ostream& out) noexcept;
  JsonLine(const JsonLine&) = delete;
  JsonLine& operator=(const JsonLine&) = delete;

  // A member of the object, or of the object opened last inside an array.
  JsonLine& Text(std::string_view key, std::string_view latin1);
  JsonLine& Number(std::string_view key, long value);
  JsonLine& Boolean(std::string_view key, bool value);
  // A text made of two pieces, such as a message and the word it is about.
  JsonLine& Text(std::string_view key, std::string_view first, std::string_view second);

  // Arrays of texts or of objects.
  JsonLine& BeginArray(std::string_view key);
  JsonLine& ArrayText(std::string_view latin1);
  JsonLine& BeginObject();
  JsonLine& EndObject();
  JsonLine& EndArray();

  // Closes the object, ends the line and flushes the stream. 0 when every piece of the line reached
  // the stream, else the error number of the write that failed (EIO when the stream set none).
  [[nodiscard]] int End();

 private:
  void Key(std::string_view key);
  void Separate();
  // Texts are 8-bit: each byte becomes the code point of the same value, written in UTF-8.
  void Quoted(std::string_view latin1);
  void Escaped(std::string_view latin1);
  void Put(char c);
  void Put(std::string_view chars);
  void Flush();
  void Check();

  std::ostream& out_;
  char buffer_[4096];
  std::size_t used_ = 0;
  // Whether the innermost object or array already holds a member, so that the next needs a comma.
  bool filled_ = false;
  int error_ = 0;
};

}  // namespace display::detail
