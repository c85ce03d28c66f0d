/*
 * Writes warnings and builds the progress bar on standard error, falling silent for --quiet except
 * in warn(), which prints whatever it is given.
 */
#include "suite/cli/terminal_feedback.h"

#include <unistd.h>

#include <ostream>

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

void warn(const std::string& warning, std::ostream& err) {
  err << "vantrel: warning: " << warning << "\n";
}

std::unique_ptr<ProgressBar> progressBar(bool quiet, std::ostream& err, std::size_t runs,
                                         std::size_t warmup) {
  // The terminal test, colour and width look at the process's standard error, not at err, so err
  // should be that same stream.
  if (quiet || !isatty(STDERR_FILENO)) {
    return nullptr;
  }
  return std::make_unique<ProgressBar>(err, runs, warmup, colourFor(STDERR_FILENO),
                                       terminalWidth(STDERR_FILENO));
}

}  // namespace suite
