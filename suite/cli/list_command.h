// `vantrel list`: the editions and references, one a line.
#pragma once

#include <iosfwd>

namespace suite {

// Name, family, design and edition file of every edition and reference the runner knows, in aligned
// columns.
int listCommand(std::ostream& out);

}  // namespace suite
