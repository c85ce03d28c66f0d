// The signals that end a run (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM): while a bench
// runs they end the twin under way and the bench, not the runner; while a file is committed they wait for
// it, so that none is left half made.
#pragma once

#include <signal.h>

#include <array>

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

// While it lives, the signals that end a run are held, so that what it guards (an export's commit) is not
// cut short. When it ends, one that came meanwhile takes its course: outside an InterruptScope it ends the
// runner then, inside one it stays held for the scope. Holds nest.
class HeldSignals {
 public:
  HeldSignals();
  ~HeldSignals();
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;

 private:
  sigset_t previousMask_;
};

// The signal that interrupted the scope; 0 when none did (and outside a scope).
int interruptSignal();

// How many signals have interrupted the scope: a second one insists, and ends a wait that the first
// let finish (an export's wait for its reader); 0 outside a scope.
int interruptCount();

// The signal mask to wait with: the held signals let through inside a scope; none outside one.
const sigset_t* waitMask();

// Lets a held signal through now, for a check before something that must not be interrupted.
void takePendingInterrupt();

}  // namespace suite
