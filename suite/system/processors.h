// The processors this process may run on.
#pragma once

#include <vector>

namespace suite {

// The processors of this process's affinity mask, ascending; empty when the system does not tell.
std::vector<unsigned> allowedCpus();

}  // namespace suite
