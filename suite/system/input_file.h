// Reading an input whole, whatever its name turns out to stand for: a file the user names may be a
// folder, a FIFO with no writer, a device without end or a file larger than anything the reader expects.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <variant>

namespace suite {

// Why an input cannot be read: the input as named and the reason ("is a folder").
struct InputFault {
  std::string name;    // the path as given, or "standard input"
  std::string reason;  // "is a folder", "is larger than 1 MiB", "cannot be read: Permission denied"

  // "NAME: REASON", one line.
  std::string message() const { return name + ": " + reason; }
};

// The content of `file`, a regular file of at most `limit` bytes. The file is opened without blocking, so
// that a FIFO cannot hold the open for want of a writer, and read only when it is a regular file: a folder
// is refused as "is a folder", a FIFO, device or socket as "is not a regular file", a file of more than
// `limit` bytes as "is larger than LIMIT", any other failure with the system's reason.
std::variant<std::string, InputFault> readInputFile(const std::filesystem::path& file, std::size_t limit);

// Standard input to its end, at most `limit` bytes, whatever it is connected to (a pipe, a terminal, a
// file): for a reader that takes the name "-" for it.
std::variant<std::string, InputFault> readStandardInput(std::size_t limit);

}  // namespace suite
