// The two Ostra editions as the runner's tests describe them: name, family, design and report format,
// the rest as an Edition starts.
#pragma once

#include "suite/editions/editions.h"

namespace suite::testing {

inline const Edition kOop{"ostra-oop", "ostra", "oop", ReportFormat::MinutesSeconds};
inline const Edition kPlain{"ostra-plain", "ostra", "plain", ReportFormat::MinutesSeconds};

}  // namespace suite::testing
