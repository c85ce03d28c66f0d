/*
 * Writes the one-line messages, warnings and progress that commands show beside their results,
 * each message under the program's prefix and with variable text passed through terminalText.
 */
#include "suite/cli/terminal_feedback.h"

#include <unistd.h>

#include <cstring>
#include <ostream>

#include "suite/util/line_text.h"

namespace suite {

void warnAboutMachine(const MachineContext& context, bool quiet, std::ostream& err) {
  if (quiet) {
    return;
  }
  if (context.sanitized) {
    err << "vantrel: this runner is a sanitizer build; its timings are for checking, not for comparing\n";
  }
  for (const auto& warning : context.warnings) {
    warn(warning, err);
  }
}

// Does not know of --quiet: a caller that honours it must test it first, as warnAboutMachine does.
void warn(const std::string& warning, std::ostream& err) {
  err << "vantrel: warning: " << terminalText(warning) << "\n";
}

// SIGINT, number 2, gives "interrupted by SIGINT" followed by `outcome`, and status 130, the
// shell's convention of 128 plus the signal. `signal` must be a known one, as sigabbrev_np returns
// null for others.
int interruptedStatus(int signal, std::string_view outcome, std::ostream& err) {
  tell("interrupted by SIG" + std::string(sigabbrev_np(signal)) + std::string(outcome), err);
  return 128 + signal;
}

void tell(const std::string& message, std::ostream& err) {
  err << "vantrel: " << terminalText(message) << "\n";
}

// Null means no progress is shown, so callers must test the pointer. The terminal checks look at
// the process's standard error, so `err` should be the stream that writes there.
std::unique_ptr<ProgressBar> progressBar(bool quiet, std::ostream& err, std::size_t runs,
                                         std::size_t warmup) {
  if (quiet || !isatty(STDERR_FILENO)) {
    return nullptr;
  }
  return std::make_unique<ProgressBar>(err, runs, warmup, colourFor(STDERR_FILENO),
                                       terminalWidth(STDERR_FILENO));
}

}  // namespace suite
