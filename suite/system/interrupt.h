// The signals that end a run (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM) while a bench
// runs: they end the twin under way and the bench, not the runner.
#pragma once

#include <signal.h>

#include <array>
#include <span>

namespace suite {

// While a scope lives, SIGINT, SIGTERM and those of the others not ignored are held blocked and let through
// only while the runner waits for a twin (Process waits with waitMask()), so that each wait ends at once when
// one arrives and no other call is cut short. The first signal that arrived is kept for interruptSignal().
class InterruptScope {
 public:
  InterruptScope();
  ~InterruptScope();
  InterruptScope(const InterruptScope&) = delete;
  InterruptScope& operator=(const InterruptScope&) = delete;

 private:
  sigset_t previousMask_;
  std::array<struct sigaction, 7> previous_{};
};

// The signals that end a run unless ignored, as an InterruptScope takes them.
std::span<const int> interruptingSignals();

// The signal that interrupted the scope; 0 when none did (and outside a scope).
int interruptSignal();

// The signal mask to wait with: the held signals let through inside a scope; none outside one.
const sigset_t* waitMask();

// Lets a held signal through now, for a check before something that must not be interrupted.
void takePendingInterrupt();

}  // namespace suite
