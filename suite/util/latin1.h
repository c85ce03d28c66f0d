// The editions write Latin-1 bytes; JSON carries UTF-8. The two ways between them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace suite {

// Texts arrive as UTF-8 JSON strings whose code points are the edition's bytes; back to those bytes.
std::string latin1Bytes(std::string_view utf8);
// The way back, for JSON written from those bytes: each byte as the code point of its value, in UTF-8.
std::string latin1ToUtf8(std::string_view bytes);
// Bytes of unknown origin (paths, environment, a twin's error output) as valid UTF-8: the sequences that
// are UTF-8 kept, every other byte read as Latin-1.
std::string validUtf8(std::string_view bytes);

// The length of the well-formed UTF-8 sequence at the front of `bytes`, which is not empty (no overlong
// forms, no surrogates, nothing above U+10FFFF), or 0 when there is none there.
std::size_t utf8SequenceLength(std::string_view bytes);

}  // namespace suite
