// What a long command tells on standard error while it runs: the machine's warnings and a progress bar.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <memory>
#include <string>

#include "suite/output/progress.h"
#include "suite/system/machine.h"

namespace suite {

// That a sanitizer build's timings are not for comparing, and each of the context's warnings; nothing
// when `quiet`.
void warnAboutMachine(const MachineContext& context, bool quiet, std::ostream& err);

// One warning line.
void warn(const std::string& warning, std::ostream& err);

// A progress bar on `err` when standard error is a terminal and not `quiet`; else none.
std::unique_ptr<ProgressBar> progressBar(bool quiet, std::ostream& err, std::size_t runs, std::size_t warmup);

}  // namespace suite
