// What a command tells on standard error: its errors, and while it runs the machine's warnings and a
// progress bar.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

#include "suite/output/progress.h"
#include "suite/system/machine.h"

namespace suite {

// That a sanitizer build's timings are not for comparing, and each of the context's warnings; nothing
// when `quiet`.
void warnAboutMachine(const MachineContext& context, bool quiet, std::ostream& err);

// One warning line.
void warn(const std::string& warning, std::ostream& err);

// That a signal ended the command, "vantrel: interrupted by SIGINT" and `outcome` after it; the exit status
// it makes, 128 + the signal.
int interruptedStatus(int signal, std::string_view outcome, std::ostream& err);

// One line of the runner's own on `err`, "vantrel: MESSAGE", whatever the message quotes fit to print.
void tell(const std::string& message, std::ostream& err);

// A progress bar on `err` when standard error is a terminal and not `quiet`; else none.
std::unique_ptr<ProgressBar> progressBar(bool quiet, std::ostream& err, std::size_t runs, std::size_t warmup);

}  // namespace suite
