// What the window of the program under test shows where the two Ostra programs differ; defined once
// per test program.
#pragma once

#include <ostream>
#include <string_view>

struct ExpectedEdition {
  std::string_view name;     // for test names
  std::string_view program;  // the headless twin's file name
  std::string_view caption;
  std::string_view listSuffix;  // after the name of a list in the listing (the engine's list marker)
};

const ExpectedEdition& Edition();

// How test names and failures show it.
inline void PrintTo(const ExpectedEdition& edition, std::ostream* out) {
  *out << edition.program;
}
