// `vantrel list`: the editions, one a line.
#pragma once

#include <iosfwd>

namespace suite {

// Name, family and design of every edition, in aligned columns.
int listCommand(std::ostream& out);

}  // namespace suite
