# Turns one file into a C++ source that holds its bytes as embedded::SYMBOL and its size as
# embedded::SYMBOL_size.
# Usage: cmake -DINPUT=file -DSYMBOL=name -DOUTPUT=file.cpp -P EmbedFile.cmake
file(READ "${INPUT}" hex HEX)
file(SIZE "${INPUT}" size)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
# Sixteen bytes a line.
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){16})" "\\1\n    " bytes "${bytes}")
get_filename_component(name "${INPUT}" NAME)
file(WRITE "${OUTPUT}" "// Generated from ${name}; edit what makes that file instead.
#include <cstddef>
#include <cstdint>

namespace embedded {
extern const std::uint8_t ${SYMBOL}[] = {
    ${bytes}};
extern const std::size_t ${SYMBOL}_size = ${size};
}  // namespace embedded
")
