// Hand-built trees for the Ostra and Merrow tests, written as text: "C:(abc(de x) a)" is the list C: holding
// the list abc (with the leaves de and x) and the leaf a. A name followed by brackets is a list, "b()" an
// empty one; names are separated by blanks.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace support {

struct TreeShape {
  std::string name;
  bool isList = false;
  std::vector<TreeShape> children;
};

// The tree written in `text`; throws std::invalid_argument when it cannot be read.
TreeShape ParseTreeShape(std::string_view text);
// The text that ParseTreeShape reads back as `shape`.
std::string TreeShapeText(const TreeShape& shape);

// The tree of the listing and search tests of both editions. Several entries share the names a, sub, q
// and y, so that the two search orders pick different ones.
inline constexpr std::string_view kSampleTree = "C:(abc(de a sub(x) e()) a p(k(r(q))) sub(a q) m(n(y) y) z)";

}  // namespace support
